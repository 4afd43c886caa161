// A server program of a test on 127.0.0.1 (a python script), started in
// its own process and stopped with the object. The program prints its port
// on its first line as "... port N ..."; its later output is not read.
#pragma once

#include <csignal>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace tev::test {

class LoopbackServer {
public:
    explicit LoopbackServer(const std::vector<std::string>& argv)
    {
        int out[2];
        if (argv.empty() || pipe(out) != 0)
            return;
        m_pid = fork();
        if (m_pid == 0) {
            dup2(out[1], STDOUT_FILENO);
            dup2(out[1], STDERR_FILENO); // request logs go nowhere
            close(out[0]);
            std::vector<char*> args;
            for (const std::string& arg : argv)
                args.push_back(const_cast<char*>(arg.c_str()));
            args.push_back(nullptr);
            execvp(args[0], args.data());
            _exit(127);
        }
        close(out[1]);
        std::string line;
        char c = 0;
        while (read(out[0], &c, 1) == 1 && c != '\n')
            line += c;
        m_output = out[0];
        const size_t at = line.find("port ");
        if (at != std::string::npos)
            m_port = std::atoi(line.c_str() + at + 5);
    }
    ~LoopbackServer()
    {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
        if (m_output >= 0)
            close(m_output);
    }
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    int Port() const { return m_port; }
    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(m_port) + path; }

private:
    pid_t m_pid = -1;
    int m_output = -1;
    int m_port = 0;
};

} // namespace tev::test
