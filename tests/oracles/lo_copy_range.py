"""LibreOffice on a virtual display copies a range of a workbook to the
desktop clipboard and keeps owning it until a file appears.

  lo_copy_range.py DISPLAY BOOK RANGE DONE

Opens BOOK (visible, on DISPLAY), selects RANGE ("A1:C3") of its first
sheet and dispatches Copy; prints "ready" once copied, then waits for the
file DONE (60 s at most) and closes the office. Prints "ERROR" and a reason
when a step fails; lo_uno's NO-OFFICE line and the office's message when the
office itself never answered or went down opening its window, which says
nothing of the workbook. A TERM signal also closes the office, so that a
caller that gives up leaves none running."""
import os
import signal
import sys
import time

import uno

import lo_uno


def lo_copy_stop(signum, frame):
    # Unwinds through the with block, which terminates the office.
    raise SystemExit(1)


signal.signal(signal.SIGTERM, lo_copy_stop)
display, book, cell_range, done = sys.argv[1:5]
office = lo_uno.Office(lo_uno.profile_beside(done), display=display)
with office as desktop:
    try:
        doc = desktop.loadComponentFromURL(uno.systemPathToFileUrl(os.path.abspath(book)), "_blank", 0, ())
    except Exception as e:
        # The office going down here, while it builds the document's window,
        # is the office's own failure (lo_uno tells it); any other error is
        # a step that failed.
        if office.gone(e):
            raise
        print("ERROR\topening the workbook: %s" % e, flush=True)
        sys.exit(0)
    if doc is None or not hasattr(doc, "Sheets"):
        print("ERROR\tnot opened as a spreadsheet", flush=True)
        sys.exit(0)
    controller = doc.getCurrentController()
    controller.select(doc.Sheets.getByIndex(0).getCellRangeByName(cell_range))
    helper = office.context.ServiceManager.createInstanceWithContext("com.sun.star.frame.DispatchHelper",
                                                                     office.context)
    helper.executeDispatch(controller.getFrame(), ".uno:Copy", "", 0, ())
    print("ready", flush=True)
    deadline = time.time() + 60
    while not os.path.exists(done) and time.time() < deadline:
        time.sleep(0.2)
    doc.close(True)
