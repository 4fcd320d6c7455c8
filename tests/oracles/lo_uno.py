"""LibreOffice driven through UNO, for the oracle scripts that need what
its command line cannot do (a password to open or to save with).

  with lo_uno.Office(profile) as desktop:
      doc = lo_uno.load(desktop, path, password)
      lo_uno.store(doc, out, "MS Excel 97", password)

Each office runs headless with the private profile PROFILE (also its HOME),
so parallel runs never share one: the test support's conversions keep
theirs in OUTDIR/.lo-profile, which profile_beside(OUT) names for a script
that writes OUT. An office that goes down or never answers while starting
(it does now and then on a loaded machine, whatever the document) is
started again with a fresh profile beside the first, up to START_TRIES
times; each try is told on the error output, which the test's log keeps.

An office that never answered after those tries, or that went down during
the script's work, tested nothing of the document: the script then prints
one line "NO-OFFICE<TAB>what happened: the office's last message" and ends
with the status NEVER_ANSWERED or WENT_DOWN (the test support reruns a
script whose office went down, and skips the test after its last try).
Every other failure (a file the office refused, a wrong answer) is the
script's own output, never this line.
"""
import os
import shutil
import subprocess
import sys
import time

import uno
from com.sun.star.beans import PropertyValue

CONNECT_TRIES = 240  # half-second waits for the office to answer
START_TRIES = 3  # offices started, each with a fresh profile
NEVER_ANSWERED = 75  # exit status: no office answered after START_TRIES
WENT_DOWN = 76  # exit status: the office went down during the work
GAVE_UP_MARK = "NO-OFFICE"  # what the one line about either starts with
FAILED_MARK = ".office-failed"  # in a profile whose office failed: never used again


def give_up(status, message):
    """Ends the script with STATUS after the line the test support reads."""
    line = "%s\t%s" % (GAVE_UP_MARK, " ".join(message.split()))
    print(line, flush=True)
    print("lo_uno: " + line, file=sys.stderr, flush=True)
    sys.exit(status)


def office_gone(error):
    """Whether the exception ERROR of a call into the office says that the
    office went away (crashed or was killed) rather than that the call
    failed."""
    kind = type(error).__name__
    return kind == "DisposedException" or "bridge disposed" in str(error) or "Binary URP bridge" in str(error)


def prop(name, value):
    p = PropertyValue()
    p.Name = name
    p.Value = value
    return p


def profile_beside(path):
    return os.path.join(os.path.dirname(os.path.abspath(path)), ".lo-profile")


class Office:
    """A headless office for the time of a with block; its value is the
    desktop (context then holds the office's component context). When no
    office answers, or one goes down during the block's work, the script
    ends there (give_up)."""

    def __init__(self, profile, display=None):
        # With a display (":N") the office runs with windows there instead,
        # so that it can own the desktop clipboard.
        self.profile = os.path.abspath(profile)
        self.display = display
        self.pipe = "oracle_%d" % os.getpid()
        self.process = None
        self.context = None
        self.desktop = None
        self.errors = None  # the office's error output, a file in its profile

    def __enter__(self):
        first = self.profile
        for attempt in range(1, START_TRIES + 1):
            if attempt > 1:
                self.profile = "%s-try%d" % (first, attempt)
                self.pipe = "oracle_%d_%d" % (os.getpid(), attempt)
            if self._start():
                if attempt > 1:
                    print("lo_uno: office try %d of %d answered" % (attempt, START_TRIES), file=sys.stderr)
                break
            print("lo_uno: office try %d of %d did not answer (exit status %s)%s" %
                  (attempt, START_TRIES, self.process.poll(),
                   ": trying again with a fresh profile" if attempt < START_TRIES else ""),
                  file=sys.stderr, flush=True)
            self._stop()
            self._failed()
        if self.desktop is None:
            give_up(NEVER_ANSWERED, "no office answered after %d tries, each with a fresh profile; the last: %s" %
                    (START_TRIES, self.last_words()))
        return self.desktop

    def _failed(self):
        """Marks the profile of an office that failed, so that no later run
        starts one in it, and shows what the office said."""
        try:
            open(os.path.join(self.profile, FAILED_MARK), "w").close()
            with open(self.errors, errors="replace") as f:
                said = f.read().strip()
            if said:
                print("lo_uno: the office said:\n" + said[-4000:], file=sys.stderr, flush=True)
        except (OSError, TypeError):
            pass

    def last_words(self):
        """The office's exit status and the last line of its error output."""
        said = ""
        try:
            with open(self.errors, errors="replace") as f:
                lines = [line.strip() for line in f if line.strip()]
            said = lines[-1] if lines else ""
        except (OSError, TypeError):
            pass
        status = self.process.poll() if self.process is not None else None
        return "exit status %s%s" % ("none (still running)" if status is None else status,
                                     ", said: " + said if said else ", said nothing")

    def _start(self):
        if os.path.exists(os.path.join(self.profile, FAILED_MARK)):
            shutil.rmtree(self.profile, ignore_errors=True)
        os.makedirs(self.profile, exist_ok=True)
        mode = ["--headless", "--invisible"] if self.display is None else ["--display", self.display]
        env = dict(os.environ, HOME=self.profile)
        if self.display is not None:
            env["DISPLAY"] = self.display
        # What the office says (on its way down: a crash's stack) is kept in
        # its profile, whose last line names why in the line given up with.
        self.errors = os.path.join(self.profile, "office-errors.txt")
        with open(self.errors, "wb") as errors:
            self.process = subprocess.Popen(
                ["soffice", "-env:UserInstallation=file://" + self.profile] + mode +
                ["--norestore", "--nologo", "--accept=pipe,name=%s;urp;" % self.pipe],
                stdout=subprocess.DEVNULL, stderr=errors, env=env)
        local = uno.getComponentContext()
        resolver = local.ServiceManager.createInstanceWithContext("com.sun.star.bridge.UnoUrlResolver", local)
        for _ in range(CONNECT_TRIES):
            try:
                self.context = resolver.resolve("uno:pipe,name=%s;urp;StarOffice.ComponentContext" % self.pipe)
                self.desktop = self.context.ServiceManager.createInstanceWithContext(
                    "com.sun.star.frame.Desktop", self.context)
                return True
            except Exception:
                if self.process.poll() is not None:
                    return False
                time.sleep(0.5)
        return False

    def _stop(self):
        try:
            self.process.wait(timeout=30 if self.desktop is not None else 0.1)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()

    def __exit__(self, kind, error, trace):
        if error is not None and not isinstance(error, SystemExit) and self.gone(error):
            self._stop()
            self._failed()
            give_up(WENT_DOWN, "the office went down during the work (%s): %s" % (self.last_words(), error))
        if self.desktop is not None:
            try:
                self.desktop.terminate()
            except Exception:
                pass
        self._stop()
        return False

    def gone(self, error):
        """Whether ERROR, raised by the work with this office, came from the
        office going away: a call on its closed bridge, or any error once
        its process has ended."""
        if office_gone(error):
            return True
        if self.process is None:
            return False
        try:
            self.process.wait(timeout=2)
        except subprocess.TimeoutExpired:
            return False
        return True


def load(desktop, path, password=None):
    """The spreadsheet document of PATH, opened hidden (with PASSWORD when
    given), or None when LibreOffice does not open it as one."""
    args = [prop("Hidden", True)]
    if password is not None:
        args.append(prop("Password", password))
    try:
        doc = desktop.loadComponentFromURL(uno.systemPathToFileUrl(os.path.abspath(path)), "_blank", 0, tuple(args))
    except Exception as e:
        if office_gone(e):
            raise
        return None
    if doc is not None and not hasattr(doc, "Sheets"):
        doc.close(True)
        return None
    return doc


def store(doc, path, filter_name, password=None):
    """Writes DOC to PATH with the export filter FILTER_NAME ("calc8",
    "MS Excel 97", ...), encrypted with PASSWORD when given."""
    args = [prop("FilterName", filter_name), prop("Overwrite", True)]
    if password is not None:
        args.append(prop("Password", password))
    doc.storeToURL(uno.systemPathToFileUrl(os.path.abspath(path)), tuple(args))
