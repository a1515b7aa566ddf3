#pragma once
// A private desktop session for tests of real desktop components: its own HOME and XDG folders
// (set in this process's environment, before anything reads them), a private Xvfb and a private
// session bus. Programs started through it, and the services the bus starts on demand, carry a
// marker in their environment; the destructor stops every process that carries it, by process id.

#include <sys/types.h>

#include <string>
#include <vector>

#include "support/poll.h"
#include "support/temporary_folder.h"
#include "support/x_session.h"

namespace testsupport {

class DesktopSession {
public:
    explicit DesktopSession(XSession::Options options = {});
    ~DesktopSession();
    DesktopSession(const DesktopSession&) = delete;
    DesktopSession& operator=(const DesktopSession&) = delete;

    bool Ok() const { return x_.Ok() && !busAddress_.empty(); }
    const XSession& X() const { return x_; }
    const std::string& Home() const { return home_.Path(); }
    std::string ConfigHome() const { return home_.File(".config"); }

    // Starts a program in the session (output to LogFile()); it is stopped with the session, or
    // earlier by Stop.
    pid_t Start(const std::vector<std::string>& argv);
    void Stop(pid_t program);
    // Whether a program that Start started still runs (it has not ended, not even unreaped).
    static bool Runs(pid_t program);
    // Runs a shell command in the session; its exit status (Capture: what it printed).
    int Run(const std::string& command) const { return x_.Run(command); }
    std::string Capture(const std::string& command) const { return x_.Capture(command); }
    std::string LogFile() const { return home_.File("session.log"); }

    // Waits until a shell command succeeds; false after the timeout.
    bool WaitFor(const std::string& command, int timeoutMs = kComponentDeadlineMs) const;
    // Waits until a top-level window whose class names the program is mapped (its title may be
    // translated, its class is not).
    bool WaitForWindow(const std::string& program, int timeoutMs = kComponentDeadlineMs) const;

    // A failure in a test environment's set-up: says why and ends the test program, which gtest
    // would otherwise count as skipped.
    static void Require(bool condition, const std::string& what);

private:
    TemporaryFolder home_;  // removed last, once every program of the session has ended
    std::string marker_;
    bool prepared_ = false;  // the environment is the session's, before the display and the bus start
    XSession x_;
    std::string busAddress_;
    pid_t bus_ = 0;
    std::vector<pid_t> started_;
};

}  // namespace testsupport
