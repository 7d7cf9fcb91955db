#!/usr/bin/perl
# Fails, naming file and line, for every Japanese string literal in the programs' sources outside the string
# tables: a word on screen belongs in text/<language>.inc, looked up by name. Usage: words_in_tables.pl ROOT.
# File names on disk stay as named constants in headers (k...Name or k...Folder, NUBERA_..._FOLDER).
use strict;
use warnings;
use utf8;
use File::Find;

binmode STDOUT, ':encoding(UTF-8)';
my $root = shift or die "usage: words_in_tables.pl ROOT\n";
chdir $root or die "cannot enter $root\n";
my $japanese = qr/[\x{3040}-\x{30ff}\x{4e00}-\x{9fff}\x{ff00}-\x{ffef}]/;
my $literal = qr/"(?:[^"\\\n]|\\.)*"/;
my @files;
for my $dir (grep { -d } qw(common game editor platform program ui tools)) {
  # tools/soakgen writes test scripts: its odd stage names are test data, not words on screen.
  find(sub { push @files, $File::Find::name if /\.(?:cpp|h)$/ && $File::Find::name !~ m{^tools/soakgen/} }, $dir);
}
my $found = 0;
for my $file (sort @files) {
  open my $in, '<:encoding(UTF-8)', $file or die "cannot read $file\n";
  my $header = $file =~ /\.h$/;
  while (my $line = <$in>) {
    my $code = $line;
    # Comments go (a // outside a literal, and /* ... */ within the line); the literals stay.
    $code =~ s{($literal)|/\*.*?\*/|//.*$}{defined $1 ? $1 : ''}ge;
    next unless grep { /$japanese/ } $code =~ /($literal)/g;
    next if $header && $code =~ /^\s*(?:inline\s+)?constexpr\s+const\s+char\s*\*\s*k\w*(?:Name|Folder)\w*\s*=/;
    next if $header && $code =~ /^\s*#\s*define\s+NUBERA_\w*FOLDER\s+"/;
    print "$file:$.: a Japanese literal outside text/: $line";
    $found = 1;
  }
  close $in;
}
if ($found) {
  print "Move these words into text/ja.inc (and each other table) and look them up with ui::Text.\n";
  exit 1;
}
print "no Japanese literal outside the string tables\n";
exit 0;
