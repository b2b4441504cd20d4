// redeem-spawn PROGRAM [ARGUMENT...]: starts PROGRAM with the given argument
// vector and exits at once, so that PROGRAM outlives us as a child of the
// system's reaper and the host that started us never has it as a child.
// The exit status is 0 when PROGRAM started, otherwise the system's error
// number for why it did not.

#include <cerrno>
#include <spawn.h>
#include <unistd.h>

int main(int argc, char **argv)
{
    if (argc < 2)
        return EINVAL;
    pid_t program = 0;
    return posix_spawn(&program, argv[1], nullptr, nullptr, argv + 1, environ);
}
