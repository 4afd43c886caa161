// Runs checks in a child process that cannot write what its user may not:
// root ignores permission bits, so a root child becomes "nobody".
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <functional>

namespace tev::test {

// The child runs the preparation with the parent's rights, then the body;
// the answer is the body's exit code (0 when all checks held), 90 when the
// child could not drop its rights, -1 when it did not end normally.
inline int RunAsNobody(
    const std::function<int()>& body, const std::function<void()>& prepare = [] {})
{
    const pid_t pid = fork();
    if (pid == 0) {
        prepare();
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
            _exit(90);
        _exit(body());
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

} // namespace tev::test
