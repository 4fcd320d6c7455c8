"""The macro modules LibreOffice kept when it converted a workbook with a
VBA project to OpenDocument, as the project's own source text:

  lo_basic_modules.py FILE.ods

LibreOffice turns the project into one Basic library of the document,
named after the project (the PROJECTNAME of its "dir" stream, usually
"VBAProject"; "Standard" when that name is empty), and keeps each module
under the name of its stream. The library is found as the one whose
modules carry LibreOffice's "Rem Attribute VBA_ModuleType=" first line, so
any other library of the document is left out. For each of its modules,
sorted by name:

  MODULE<TAB>name
  LINE<TAB>text          one per source line, in order

Form modules are listed like the others (the form itself goes to a dialog
library, not read here). A document without such a library prints
nothing. Exit status 2 with a message on stderr when the package cannot be
read or a module does not have the shape described below.

LibreOffice decodes the code in the project's code page, splits it into
lines at CR LF, LF CR, CR or LF, drops every line that starts with
"Attribute " and stores each other line followed by an LF. What it adds,
undone here because it is not in the file:

  "Rem Attribute VBA_ModuleType=VBAModule" (or VBAClassModule,
      VBAFormModule, VBADocumentModule, VBAUnknown): the first line of
      every module, recording the module's kind.
  "Option VBASupport 1": the second line when the code is imported as
      executable (the default), switching the Basic runtime to VBA rules.
  "Option ClassModule": the third line of class modules in that mode.
  "Rem removed unmatched Sub/End: ": put, in that mode, before a "Sub" line
      that another "Sub" line follows before any "End Sub", and before an
      "End Sub" without its "Sub": the prefix is removed, the line kept.
  "Sub <name>" / "End Sub" around the module and "Rem " before every line:
      the shape of a module when the code is imported as not executable
      (<name> is the module name with spaces turned into "_").
  One empty line at the end, or a CR kept on the last line: the end of
      the text stream, see undo_stream_end.

The lines printed are then the source lines: an empty last line of the
source stays one, a last line without line end comes out the same. What
LibreOffice drops or merges cannot be undone:

  - every "Attribute " line is missing, the header ones ("Attribute
    VB_Name = ...") and those further down (procedure attributes such as
    "Attribute Foo.VB_ProcData.VB_Invoke_Func = ...");
  - an LF followed by a CR is one line end, not two;
  - when the last line of the source is an "Attribute " line ended by a
    lone LF or CR, the empty line before it (if any) is lost too.
"""
import re
import sys
import xml.etree.ElementTree as ET
import zipfile

SCRIPT = '{http://openoffice.org/2000/script}'
MODULE_FILE = re.compile(r'Basic/([^/]+)/([^/]+)\.xml$')
KIND_LINE = re.compile(r'Rem Attribute VBA_ModuleType=(VBAModule|VBAClassModule|VBAFormModule|VBADocumentModule|VBAUnknown)$')
UNMATCHED = 'Rem removed unmatched Sub/End: '
# A workbook's project has at most a few thousand modules; a package part
# larger than this is no module LibreOffice wrote.
MAX_PART = 64 * 1024 * 1024


class Refused(Exception):
    pass


def undo_stream_end(lines):
    """LibreOffice's text stream learns of the end of the code only from a
    read that gives nothing. So after a last line ended by CR LF it reads
    one more, empty, line; and a last line ended by a lone CR or LF comes
    back with that character kept: a CR stays in the line, an LF shows as
    one more empty line. Either way the source's own lines come back: the
    kept CR is removed, the one empty line too many dropped. A source whose
    last line has no line end gets neither, and that line is not empty."""
    if lines and lines[-1].endswith('\r'):
        return lines[:-1] + [lines[-1][:-1]]
    return lines[:-1] if lines and lines[-1] == '' else lines


def source_lines(name, text):
    """The module's own source lines from the text LibreOffice stored: its
    lines as the text stream gave them, each followed by an LF."""
    lines = text.split('\n')
    if lines[-1] == '':
        lines.pop()
    if not lines or not KIND_LINE.match(lines[0]):
        raise Refused('module %s: no "Rem Attribute VBA_ModuleType=" first line' % name)
    kind = KIND_LINE.match(lines[0]).group(1)
    lines = lines[1:]
    if lines and lines[0] == 'Option VBASupport 1':
        lines = lines[1:]
        if kind == 'VBAClassModule' and lines and lines[0] == 'Option ClassModule':
            lines = lines[1:]
        return undo_stream_end([l[len(UNMATCHED):] if l.startswith(UNMATCHED) else l for l in lines])
    wrapper = 'Sub ' + name.replace(' ', '_')
    if len(lines) < 2 or lines[0] != wrapper or lines[-1] != 'End Sub':
        raise Refused('module %s: neither "Option VBASupport 1" nor "%s" ... "End Sub" around the code'
                      % (name, wrapper))
    body = lines[1:-1]
    # The LF kept on the last line is the one line without "Rem ": it is
    # the empty line too many.
    kept_lf = bool(body) and body[-1] == ''
    if kept_lf:
        body.pop()
    if not all(l.startswith('Rem ') for l in body):
        raise Refused('module %s: a line of the non-executable code without "Rem "' % name)
    body = [l[4:] for l in body]
    return body if kept_lf else undo_stream_end(body)


def read_modules(path):
    """{library: {module name: stored text}} for the modules that carry the
    VBA kind line."""
    libraries = {}
    with zipfile.ZipFile(path) as z:
        for info in z.infolist():
            m = MODULE_FILE.match(info.filename)
            if not m or m.group(2) in ('script-lb', 'script-lc'):
                continue
            if info.file_size > MAX_PART:
                raise Refused('%s: %d bytes' % (info.filename, info.file_size))
            root = ET.fromstring(z.read(info))
            if root.tag != SCRIPT + 'module':
                continue
            text = root.text or ''
            if not text.startswith('Rem Attribute VBA_ModuleType='):
                continue
            name = root.get(SCRIPT + 'name')
            if not name:
                raise Refused('%s: a module without a name' % info.filename)
            modules = libraries.setdefault(m.group(1), {})
            if name in modules:
                raise Refused('library %s: two modules named %s' % (m.group(1), name))
            modules[name] = text
    return libraries


def main():
    if len(sys.argv) != 2:
        sys.stderr.write(__doc__)
        return 2
    try:
        libraries = read_modules(sys.argv[1])
        if len(libraries) > 1:
            raise Refused('more than one library holds VBA modules: %s' % ', '.join(sorted(libraries)))
        out = []
        for modules in libraries.values():
            for name in sorted(modules):
                out.append('MODULE\t%s' % name)
                out.extend('LINE\t%s' % l for l in source_lines(name, modules[name]))
    except (Refused, OSError, zipfile.BadZipFile, ET.ParseError) as e:
        sys.stderr.write('lo_basic_modules.py: %s: %s\n' % (sys.argv[1], e))
        return 2
    sys.stdout.buffer.write(('\n'.join(out) + '\n' if out else '').encode('utf-8'))
    return 0


if __name__ == '__main__':
    sys.exit(main())
