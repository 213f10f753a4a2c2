#!/usr/bin/env python3
"""Runs COMMAND with pkttyagent as its polkit authentication agent, as a
person in a bare session does (pkttyagent --process PID), and types PASSWORD
at each of the agent's prompts. pkttyagent reads the password from its
controlling terminal, not from standard input: it runs on a pseudo-terminal
here, which this script types on once the prompt is shown.

    polkit_agent.py PASSWORD FOLDER COMMAND...

COMMAND gets FOLDER, opened, as its standard input (the helper's protocol).
pkexec asks the agent of the process that started it: COMMAND itself, held
until the agent is registered for it. Prints what the agent showed, then
"prompts: N" and "status: S" (COMMAND's exit status); ends 1 when COMMAND
did not end within two minutes."""
import os
import pty
import select
import signal
import sys
import time

PROMPT = b"Password:"
password, folder, command = sys.argv[1].encode(), sys.argv[2], sys.argv[3:]

go_read, go_write = os.pipe()
subject = os.fork()
if subject == 0:
    os.close(go_write)
    os.read(go_read, 1)
    os.dup2(os.open(folder, os.O_RDONLY | os.O_DIRECTORY), 0)
    os.execvp(command[0], command)
os.close(go_read)

# pkttyagent closes the notify descriptor once it is registered.
notify_read, notify_write = os.pipe()
agent, terminal = pty.fork()
if agent == 0:
    os.close(notify_read)
    os.set_inheritable(notify_write, True)
    os.execvp("pkttyagent", ["pkttyagent", "--process", str(subject), "--notify-fd", str(notify_write)])
os.close(notify_write)

shown = b""
deadline = time.monotonic() + 120


def read_terminal(timeout):
    global shown
    ready, _, _ = select.select([terminal], [], [], timeout)
    if ready:
        try:
            shown += os.read(terminal, 4096)
        except OSError:  # the agent has ended
            time.sleep(timeout)


while time.monotonic() < deadline:
    ready, _, _ = select.select([notify_read], [], [], 0.1)
    if ready and os.read(notify_read, 1) == b"":
        break
    read_terminal(0)
os.write(go_write, b"g")
os.close(go_write)

prompts = 0
status = None
while status is None and time.monotonic() < deadline:
    read_terminal(0.1)
    # Typed once the prompt is shown: the agent flushes what came before,
    # as it turns the echo off.
    if shown.count(PROMPT) > prompts and prompts < 3:
        prompts += 1
        time.sleep(0.2)
        os.write(terminal, password + b"\n")
    done, wait_status = os.waitpid(subject, os.WNOHANG)
    if done:
        status = os.waitstatus_to_exitcode(wait_status)
read_terminal(0.2)
if status is None:
    os.kill(subject, signal.SIGKILL)
    os.waitpid(subject, 0)
os.kill(agent, signal.SIGTERM)
os.waitpid(agent, 0)
sys.stdout.write(shown.decode(errors="replace").replace("\r", ""))
print(f"\nprompts: {prompts}\nstatus: {status}")
sys.exit(0 if status is not None else 1)
