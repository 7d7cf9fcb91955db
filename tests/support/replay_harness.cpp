// Runs nubera-replay for end-to-end tests: fresh working folders, the run itself, and its dumps and events.
#include "tests/support/replay_harness.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// The running test's name as a folder name.
std::string CurrentTestName() {
  const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = info != nullptr ? std::string(info->test_suite_name()) + "." + info->name() : "no-test";
  for (char& c : name) {
    if (c == '/' || c == '\\') c = '_';
  }
  return name;
}

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// True when the script already names an event log (a second `events` line would be refused).
bool HasEventsLine(const std::string& script) {
  std::istringstream lines(script);
  std::string line;
  while (std::getline(lines, line)) {
    const std::size_t start = line.find_first_not_of(" \t");
    if (start != std::string::npos && line.compare(start, 7, "events ") == 0) return true;
    if (start != std::string::npos && line.compare(start, 7, "events\t") == 0) return true;
  }
  return false;
}

// True when a `shot`, `dump` or `events` line names a file by an absolute path: such a test keeps an output
// outside its working folder (a full or read-only one), which the runner allows only when asked.
bool NamesOutsideOutput(const std::string& script) {
  std::istringstream lines(script);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream words(line);
    std::string command, word, last;
    words >> command;
    if (command != "shot" && command != "dump" && command != "events") continue;
    while (words >> word) last = word;
    if (!last.empty() && last[0] == '/') return true;
  }
  return false;
}

}  // namespace

std::string MakeWorkDir(bool withAssets, bool withStageFolder) {
  // Each test gets its own folder, emptied when the test first asks for one in this process.
  static std::string lastTest;
  static int counter = 0;
  const std::string test = CurrentTestName();
  const fs::path testRoot = fs::path(NUBERA_TEST_WORK_ROOT) / test;
  std::error_code ec;
  if (test != lastTest) {
    lastTest = test;
    counter = 0;
    fs::remove_all(testRoot, ec);
  }
  const fs::path dir = testRoot / std::to_string(counter++);
  fs::remove_all(dir, ec);
  fs::create_directories(dir, ec);
  EXPECT_FALSE(ec) << "cannot create " << dir << ": " << ec.message();
  if (withAssets) {
    const fs::path assets = fs::path(NUBERA_RUN_DIR) / "イメージパック";
    EXPECT_TRUE(fs::is_directory(assets)) << "the generated assets are missing: " << assets;
    fs::create_directory_symlink(assets, dir / "イメージパック", ec);
    EXPECT_FALSE(ec) << "cannot link the assets: " << ec.message();
  }
  if (withStageFolder) {
    fs::create_directory(dir / "エディタデータ", ec);
    EXPECT_FALSE(ec) << "cannot create the stage folder: " << ec.message();
  }
  return dir.string();
}

ReplayRun RunReplay(const std::string& program, const std::string& script, const std::string& workDir) {
  std::vector<std::string> options;
  if (NamesOutsideOutput(script)) options.push_back("--outputs-anywhere");
  return RunReplayWith(options, program, script, workDir);
}

ReplayRun RunReplayWith(const std::vector<std::string>& options, const std::string& program,
                        const std::string& script, const std::string& workDir) {
  ReplayRun run;
  run.workDir = workDir;
  // The events line goes last so the script's own line numbers stay those of the file.
  std::string scriptText = script;
  if (!HasEventsLine(script)) {
    if (!scriptText.empty() && scriptText.back() != '\n') scriptText += '\n';
    scriptText += "events events.jsonl\n";
  }
  const std::string scriptPath = workDir + "/script.txt";
  const std::string outputPath = workDir + "/output.txt";
  {
    std::ofstream out(scriptPath, std::ios::binary | std::ios::trunc);
    out << scriptText;
  }
  std::error_code ec;
  fs::remove(workDir + "/events.jsonl", ec);

  std::vector<std::string> args = {NUBERA_REPLAY_BIN};
  args.insert(args.end(), options.begin(), options.end());
  args.push_back(program);
  args.push_back("script.txt");
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    // Child: only async-signal-safe calls until exec.
    if (chdir(workDir.c_str()) != 0) _exit(127);
    const int fd = open(outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) _exit(127);
    dup2(fd, 1);
    dup2(fd, 2);
    close(fd);
    execv(NUBERA_REPLAY_BIN, argv.data());
    _exit(127);
  }
  if (pid < 0) {
    ADD_FAILURE() << "cannot start " << NUBERA_REPLAY_BIN;
    return run;
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // Exit statuses are bytes: -1 comes back as 255, so read them as signed bytes. A crash reads as
  // 128 + signal, as a shell reports it.
  if (WIFEXITED(status)) {
    run.exitCode = static_cast<signed char>(WEXITSTATUS(status));
  } else if (WIFSIGNALED(status)) {
    run.exitCode = 128 + WTERMSIG(status);
  }
  run.output = ReadText(outputPath);

  run.events = ReadEventLog(workDir + "/events.jsonl");
  return run;
}

nlohmann::json ReadJsonFile(const std::string& workDir, const std::string& name) {
  const std::string path = workDir + "/" + name;
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    ADD_FAILURE() << "no file " << path;
    return nlohmann::json();
  }
  nlohmann::json value = nlohmann::json::parse(in, nullptr, false);
  if (value.is_discarded()) {
    ADD_FAILURE() << path << " is not JSON";
    return nlohmann::json();
  }
  return value;
}

EventLog EventsOfType(const ReplayRun& run, const std::string& type) { return EventsOfType(run.events, type); }

std::vector<unsigned char> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    ADD_FAILURE() << "cannot read " << path;
    return {};
  }
  return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<unsigned char> LittleEndianWords(const std::vector<std::int32_t>& words) {
  std::vector<unsigned char> bytes;
  for (std::int32_t w : words) {
    const auto u = static_cast<std::uint32_t>(w);
    for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<unsigned char>(u >> shift));
  }
  return bytes;
}

void WriteBytes(const std::string& path, const std::vector<unsigned char>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) ADD_FAILURE() << "cannot write " << path;
}
