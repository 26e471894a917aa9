/*
 * Plays a queue of scripted steps to the program in place of a user, and records what it shows,
 * sounds and prints. A waiting read takes steps from the front whatever their kind; a timed poll
 * sees only a front step marked ahead, so a typed key holds back typed-ahead ones queued behind
 * it. The printer port answers from its own queues of faults first and succeeds once they are
 * empty.
 */
#include "console/headless.h"

#include <algorithm>

namespace quorvel {

HeadlessTerminal& HeadlessTerminal::type(std::string_view keys) {
  for (char c : keys) type(Key{static_cast<uint8_t>(c), 0});
  return *this;
}

HeadlessTerminal& HeadlessTerminal::type(Key key) {
  script_.push_back(Step{key, false, 0, {}});
  return *this;
}

HeadlessTerminal& HeadlessTerminal::typeAhead(std::string_view keys) {
  for (char c : keys) typeAhead(Key{static_cast<uint8_t>(c), 0});
  return *this;
}

HeadlessTerminal& HeadlessTerminal::typeAhead(Key key) {
  script_.push_back(Step{key, true, 0, {}});
  return *this;
}

HeadlessTerminal& HeadlessTerminal::quietPolls(int count) {
  script_.push_back(Step{Key{}, true, count, {}});
  return *this;
}

HeadlessTerminal& HeadlessTerminal::then(std::function<void()> action) {
  script_.push_back(Step{Key{}, false, 0, std::move(action)});
  return *this;
}

void HeadlessTerminal::showing(const Screen& screen) {
  if (lastShown_ && sameOnTerminal(screen, *lastShown_)) return;
  ++repaints;
  lastShown_ = screen;
}

std::optional<Key> HeadlessTerminal::readKey(const Screen& screen, double seconds) {
  showing(screen);
  // Negative seconds mean waiting for a key: leftover quiet polls are dropped and actions run
  // until a key is in front.
  if (seconds < 0) {
    while (!script_.empty() && (script_.front().quietPolls > 0 || script_.front().action)) {
      // Moved out before the pop destroys its step; the action then runs with that step already
      // gone from the queue.
      auto action = std::move(script_.front().action);
      script_.pop_front();
      if (action) action();
    }
    if (script_.empty()) throw ScriptExhausted();
    Key key = script_.front().key;
    script_.pop_front();
    return key;
  }
  if (script_.empty() || !script_.front().ahead) {
    clock += seconds;
    return std::nullopt;
  }
  if (script_.front().quietPolls > 0) {
    // After quietPolls(2), the second empty poll removes the step, so the third reaches what
    // follows.
    if (--script_.front().quietPolls == 0) script_.pop_front();
    return std::nullopt;
  }
  Key key = script_.front().key;
  script_.pop_front();
  return key;
}

void HeadlessTerminal::wait(const Screen& screen, double seconds) {
  showing(screen);
  shown.push_back(Shown{Shown::At::kPause, screen});
  clock += std::max(seconds, 0.0);
}

void HeadlessTerminal::tone(const Screen& screen, int hz, double ticks) {
  showing(screen);
  shown.push_back(Shown{Shown::At::kTone, screen});
  tones.push_back(Tone{hz, ticks});
  clock += ticks / kTicksPerSecond;
}

void HeadlessTerminal::bell(const Screen& screen) {
  showing(screen);
  shown.push_back(Shown{Shown::At::kBeep, screen});
  ++beeps;
  clock += kBeepSeconds;
}

void HeadlessTerminal::show(const Screen& screen) {
  showing(screen);
  // Compares with the last recorded screen, since key reads update lastShown_ but record nothing
  // here.
  if (shown.empty() || !sameOnTerminal(shown.back().screen, screen))
    shown.push_back(Shown{Shown::At::kShow, screen});
}

bool HeadlessTerminal::sawAt(Shown::At at, int row, std::string_view text) const {
  for (const Shown& s : shown) {
    if (s.at == at && s.screen.rowText(row).find(text) != std::string::npos) return true;
  }
  return false;
}

void CapturePort::failNext(PrinterStatus status, int times, size_t accept) {
  for (int i = 0; i < times; ++i) faults_.push_back(Fault{status, accept});
}

PrinterStatus CapturePort::send(std::string_view data, size_t& accepted) {
  ++sends;
  if (!faults_.empty()) {
    Fault fault = faults_.front();
    faults_.pop_front();
    // A fault can still take part of the data: with accept 3 and 10 bytes sent, the first 3 are
    // kept and reported.
    accepted = std::min(fault.accept, data.size());
    bytes.append(data.substr(0, accepted));
    return fault.status;
  }
  accepted = data.size();
  bytes.append(data);
  return PrinterStatus::kReady;
}

void CapturePort::failSubmit(PrinterStatus status, int times) {
  for (int i = 0; i < times; ++i) submitFaults_.push_back(status);
}

PrinterStatus CapturePort::submitJob() {
  ++submits;
  if (submitFaults_.empty()) return PrinterStatus::kReady;
  PrinterStatus status = submitFaults_.front();
  submitFaults_.pop_front();
  return status;
}

void CapturePort::endJob() {
  // With 100 bytes from earlier jobs and 40 since, this job is bytes 100 to 139. An empty job adds
  // neither entry, which keeps jobs and titles in step.
  if (bytes.size() > jobStart_) {
    jobs.push_back(bytes.substr(jobStart_));
    titles.push_back(title_);
  }
  jobStart_ = bytes.size();
  title_.clear();
}

}  // namespace quorvel
