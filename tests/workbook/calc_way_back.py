# Brings the rows of "<name> (2).xls" back into a statistics file that Calc saved in another format, step by step
# as README tells the teacher, in a headless Calc driven through its Python UNO bridge.
#
# Usage: /usr/bin/python3 calc_way_back.py PROFILE_DIR JOB...
# A job is STATISTICS_FILE|SECOND_FILE, or STATISTICS_FILE|SECOND_FILE|PUPIL for a CSV file, which holds one sheet
# without its name. A step that fails says which and ends with status 1.
import os
import re
import subprocess
import sys
import time
import traceback

DEADLINE_SECONDS = 300


def main():
    profile, jobs = sys.argv[1], [job.split('|') for job in sys.argv[2:]]
    pipe = 'im_way_back_%d' % os.getpid()
    # Started before the bridge is loaded: the UNO runtime runs threads of its own.
    office = subprocess.Popen(
        ['soffice', '-env:UserInstallation=file://' + profile, '--headless', '--invisible', '--norestore',
         '--nologo', '--nodefault', '--accept=pipe,name=%s;urp;' % pipe])
    import uno  # noqa: E402 (see above)
    calc = Calc(uno, pipe, office)
    try:
        for job in jobs:
            step = 'bringing back ' + job[1]
            try:
                calc.bring_back(*job)
            except Exception:
                print('Failed %s into %s:' % (step, job[0]), file=sys.stderr)
                traceback.print_exc()
                return 1
        return 0
    finally:
        calc.quit()


class Calc:
    def __init__(self, uno, pipe, office):
        self.uno = uno
        self.office = office
        local = uno.getComponentContext()
        resolver = local.ServiceManager.createInstanceWithContext('com.sun.star.bridge.UnoUrlResolver', local)
        deadline = time.monotonic() + DEADLINE_SECONDS
        while True:
            try:
                context = resolver.resolve('uno:pipe,name=%s;urp;StarOffice.ComponentContext' % pipe)
                break
            except Exception:
                if time.monotonic() > deadline or office.poll() is not None:
                    raise RuntimeError('LibreOffice never answered on its pipe')
                time.sleep(0.1)
        manager = context.ServiceManager
        self.desktop = manager.createInstanceWithContext('com.sun.star.frame.Desktop', context)
        self.dispatcher = manager.createInstanceWithContext('com.sun.star.frame.DispatchHelper', context)

    def quit(self):
        try:
            self.desktop.terminate()
        except Exception:
            pass
        try:
            self.office.wait(timeout=DEADLINE_SECONDS)
        except subprocess.TimeoutExpired:
            self.office.kill()
            self.office.wait()

    def prop(self, name, value):
        from com.sun.star.beans import PropertyValue
        p = PropertyValue()
        p.Name, p.Value = name, value
        return p

    def open(self, path, csv=False):
        # No filter named: Calc tells the format by the file's content, as when the teacher opens it. A CSV file
        # opens through the Text Import, where the teacher picks UTF-8 and the comma and leaves "Detect special
        # numbers" unticked, so that a start time stays the text the program wrote.
        arguments = [self.prop('Hidden', True)]
        if csv:
            arguments += [self.prop('FilterName', 'Text - txt - csv (StarCalc)'),
                          self.prop('FilterOptions', '44,34,76,1,,0,false,false')]
        return self.desktop.loadComponentFromURL(self.uno.systemPathToFileUrl(path), '_blank', 0,
                                                 tuple(arguments))

    def run(self, document, command, arguments=()):
        frame = document.getCurrentController().getFrame()
        self.dispatcher.executeDispatch(frame, command, '', 0, tuple(arguments))

    def bring_back(self, statistics, second, pupil=None):
        theirs = self.open(statistics, csv=pupil is not None)
        if theirs is None:
            raise RuntimeError('Calc cannot open ' + statistics)
        ours = self.open(second)
        if ours is None:
            raise RuntimeError('Calc cannot open ' + second)
        # Each pupil's rows, copied from the statistics file and pasted into "(2)" (values only, the cells shifted
        # down), so that they come before the rows "(2)" holds; a pupil that "(2)" lacks gets a sheet at its end.
        for name, cells in blocks_of(theirs, pupil):
            theirs.getCurrentController().setActiveSheet(cells.getSpreadsheet())
            theirs.getCurrentController().select(cells)
            self.run(theirs, '.uno:Copy')
            if not ours.Sheets.hasByName(name):
                ours.Sheets.insertNewByName(name, ours.Sheets.Count)
            sheet = ours.Sheets.getByName(name)
            ours.getCurrentController().setActiveSheet(sheet)
            ours.getCurrentController().select(sheet.getCellRangeByName('A1'))
            self.run(ours, '.uno:InsertContents', [
                self.prop('Flags', 'SVD'), self.prop('FormulaCommand', 0), self.prop('SkipEmptyCells', False),
                self.prop('Transpose', False), self.prop('AsLink', False), self.prop('MoveMode', 0)])
        theirs.close(True)
        # "(2)" saved under the statistics file's name as Excel 2003 XML, replacing it; then "(2)" goes. Calc
        # writes that type only, never reads it back through the same filter, so its Save As is an export.
        ours.storeToURL(self.uno.systemPathToFileUrl(statistics),
                        (self.prop('FilterName', 'MS Excel 2003 XML'), self.prop('Overwrite', True)))
        ours.close(True)
        os.remove(second)


def used_cells(sheet, first_row=0, last_row=None):
    cursor = sheet.createCursor()
    cursor.gotoEndOfUsedArea(False)
    end = cursor.getRangeAddress()
    return sheet.getCellRangeByPosition(0, first_row, end.EndColumn, end.EndRow if last_row is None else last_row)


def blocks_of(document, pupil):
    """The statistics file's rows by pupil: (name, cell range)."""
    kind = next((a.Value for a in document.getArgs() if a.Name == 'FilterName'), '')
    first = document.Sheets.getByIndex(0)
    if kind.startswith('Text - txt - csv'):
        # One sheet, the one shown when it was saved, without its name.
        return [(pupil, used_cells(first))]
    if 'HTML' in kind:
        # Every sheet in one, each under a heading "<Sheet> <number>: <name>" and an empty row.
        rows = used_cells(first).getDataArray()
        headings = [(i, m.group(1)) for i, row in enumerate(rows)
                    for m in [re.match(r'^\S+ \d+: (.+)$', str(row[0]))] if m]
        found = []
        for n, (at, name) in enumerate(headings):
            end = headings[n + 1][0] if n + 1 < len(headings) else len(rows)
            last = end - 1
            while last > at and all(cell == '' for cell in rows[last]):
                last -= 1
            found.append((name, used_cells(first, at + 2, last)))
        return found
    return [(sheet.Name, used_cells(sheet)) for sheet in document.Sheets]


if __name__ == '__main__':
    sys.exit(main())
