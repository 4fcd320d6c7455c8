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
"""
import os
import subprocess
import sys
import time

import uno
from com.sun.star.beans import PropertyValue

CONNECT_TRIES = 240  # half-second waits for the office to answer
START_TRIES = 3  # offices started, each with a fresh profile


def prop(name, value):
    p = PropertyValue()
    p.Name = name
    p.Value = value
    return p


def profile_beside(path):
    return os.path.join(os.path.dirname(os.path.abspath(path)), ".lo-profile")


class Office:
    """A headless office for the time of a with block; its value is the
    desktop, or None when the office did not answer (context then holds the
    office's component context)."""

    def __init__(self, profile, display=None):
        # With a display (":N") the office runs with windows there instead,
        # so that it can own the desktop clipboard.
        self.profile = os.path.abspath(profile)
        self.display = display
        self.pipe = "oracle_%d" % os.getpid()
        self.process = None
        self.context = None
        self.desktop = None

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
        return self.desktop

    def _start(self):
        os.makedirs(self.profile, exist_ok=True)
        mode = ["--headless", "--invisible"] if self.display is None else ["--display", self.display]
        env = dict(os.environ, HOME=self.profile)
        if self.display is not None:
            env["DISPLAY"] = self.display
        # With windows, what the office says on its way down (a crash's
        # stack) goes to our error output, where the caller's log keeps it.
        errors = subprocess.DEVNULL if self.display is None else None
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

    def __exit__(self, *exc):
        if self.desktop is not None:
            try:
                self.desktop.terminate()
            except Exception:
                pass
        self._stop()
        return False


def load(desktop, path, password=None):
    """The spreadsheet document of PATH, opened hidden (with PASSWORD when
    given), or None when LibreOffice does not open it as one."""
    args = [prop("Hidden", True)]
    if password is not None:
        args.append(prop("Password", password))
    try:
        doc = desktop.loadComponentFromURL(uno.systemPathToFileUrl(os.path.abspath(path)), "_blank", 0, tuple(args))
    except Exception:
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
