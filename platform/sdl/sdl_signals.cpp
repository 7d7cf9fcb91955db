// The SDL backend's answer to SIGTERM, SIGINT and SIGHUP: the program ends as when its window is closed.
//
// The handler only raises a flag; the frame loop and every modal wait see it within a poll (at most 100 ms)
// and end the ordinary way, saving nothing. Should the program still run a second later, it ends anyway.
#include <signal.h>
#include <unistd.h>

#include "platform/sdl/sdl_internal.h"

namespace sdl_detail {

namespace {

volatile sig_atomic_t g_endSignal = 0;

void WriteError(const char* text) {
  std::size_t n = 0;
  while (text[n] != '\0') ++n;
  const ssize_t ignored = write(STDERR_FILENO, text, n);
  (void)ignored;
}

void OnEndSignal(int sig) {
  if (g_endSignal != 0) {
    // A second request: the player means it.
    _exit(0);
  }
  g_endSignal = sig;
  alarm(1);
}

void OnDeadline(int) {
  WriteError("nubera platform: did not end within a second of the signal; ending now\n");
  _exit(0);
}

}  // namespace

void InstallEndSignals() {
  struct sigaction action {};
  action.sa_handler = OnEndSignal;
  sigemptyset(&action.sa_mask);
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) sigaction(sig, &action, nullptr);
  struct sigaction deadline {};
  deadline.sa_handler = OnDeadline;
  sigemptyset(&deadline.sa_mask);
  sigaction(SIGALRM, &deadline, nullptr);
}

bool EndSignalled() { return g_endSignal != 0; }

}  // namespace sdl_detail

void WatchEndSignals() { sdl_detail::InstallEndSignals(); }

bool EndSignalReceived() { return sdl_detail::EndSignalled(); }
