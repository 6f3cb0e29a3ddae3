#!/usr/bin/python3
"""Runs a command as the subreaper of its whole process tree, as a test's
stand-in for the session that starts a screen-saver daemon or a locker:

    subreaper.py ENDS_FILE COMMAND [ARG...]

A process of the tree whose parent has ended before it (a locker's savers,
when the locker goes first) becomes this process's child, as it would become
init's; its end, and the command's own, is written to ENDS_FILE, one line
each: "PID exit CODE NAME" or "PID signal NUMBER NAME" (NAME: the kernel's
command name, at most 15 characters). Processes their own parents reap (a
daemon's hacks, while the daemon runs) are not seen here.

SIGTERM or SIGINT to this process ends the tree: SIGTERM to each of its
processes by id, SIGKILL to those left after 3 s. It exits with 0 once no
process of the tree is left, 2 on bad arguments.
"""
import ctypes
import os
import signal
import sys

PR_SET_CHILD_SUBREAPER = 36


def tree():
    """The ids of this process's descendants (all of the tree: a subreaper's
    orphans come back to it)."""
    children = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as stat:
                fields = stat.read().rsplit(")", 1)[1].split()
        except OSError:
            continue
        children.setdefault(int(fields[1]), []).append(int(entry))
    found, todo = [], [os.getpid()]
    while todo:
        for child in children.get(todo.pop(), []):
            found.append(child)
            todo.append(child)
    return found


def signal_tree(number):
    for pid in tree():
        try:
            os.kill(pid, number)
        except ProcessLookupError:
            pass


def end_tree(_number, _frame):
    signal_tree(signal.SIGTERM)
    signal.signal(signal.SIGALRM, lambda *_: signal_tree(signal.SIGKILL))
    signal.alarm(3)


def name_of(pid):
    try:
        with open(f"/proc/{pid}/comm") as comm:
            return comm.read().strip()
    except OSError:
        return "?"


def main():
    if len(sys.argv) < 3:
        print(__doc__, file=sys.stderr)
        return 2
    ends = open(sys.argv[1], "a", buffering=1)
    if ctypes.CDLL(None, use_errno=True).prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0) != 0:
        print("subreaper: prctl failed", file=sys.stderr)
        return 1
    signal.signal(signal.SIGTERM, end_tree)
    signal.signal(signal.SIGINT, end_tree)
    pid = os.fork()
    if pid == 0:
        signal.signal(signal.SIGTERM, signal.SIG_DFL)
        signal.signal(signal.SIGINT, signal.SIG_DFL)
        try:
            os.execvp(sys.argv[2], sys.argv[2:])
        finally:
            os._exit(127)
    while True:
        try:
            # Not reaped yet: the zombie still has its name.
            info = os.waitid(os.P_ALL, 0, os.WEXITED | os.WNOWAIT)
        except ChildProcessError:
            return 0
        name = name_of(info.si_pid)
        _, status = os.waitpid(info.si_pid, 0)
        if os.WIFSIGNALED(status):
            ends.write(f"{info.si_pid} signal {os.WTERMSIG(status)} {name}\n")
        else:
            ends.write(f"{info.si_pid} exit {os.WEXITSTATUS(status)} {name}\n")


if __name__ == "__main__":
    sys.exit(main())
