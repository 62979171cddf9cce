"""Times commands as whole processes, interleaved, and prints each one's median in milliseconds.

Usage: time_commands.py RUNS COMMAND [COMMAND ...]
Each COMMAND is one argument, split like a shell line (shlex); a pipeline needs "sh -c '...'", and {run} stands
for the number of the run. Standard output and standard error go to /dev/null. Processes are started with
posix_spawn and timed from the start to the reaping, so the timer adds no process of its own to any of them.
"""
import os
import shlex
import statistics
import sys
import time


def run_once(argv, devnull):
    actions = [(os.POSIX_SPAWN_DUP2, devnull, 1), (os.POSIX_SPAWN_DUP2, devnull, 2)]
    start = time.perf_counter_ns()
    pid = os.posix_spawnp(argv[0], argv, os.environ, file_actions=actions)
    os.waitpid(pid, 0)
    return (time.perf_counter_ns() - start) / 1e6


def main():
    runs = int(sys.argv[1])
    commands = [shlex.split(command) for command in sys.argv[2:]]
    devnull = os.open(os.devnull, os.O_WRONLY)
    samples = [[] for _ in commands]
    def numbered(argv, run):
        return [part.replace('{run}', str(run)) for part in argv]

    for argv in commands:  # once each beforehand, so caches are warm for all alike
        run_once(numbered(argv, 'warm-up'), devnull)
    for run in range(runs):
        for argv, times in zip(commands, samples):
            times.append(run_once(numbered(argv, run), devnull))
    for times in samples:
        print(f'{statistics.median(times):.2f}')


if __name__ == '__main__':
    main()
