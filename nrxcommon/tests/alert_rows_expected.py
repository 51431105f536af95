#!/usr/bin/env python3
"""Writes the expected alert rows (indicationdb_expected_rows.inc) from the
alert row lists, read as markdown on standard input:

  - the class tables: a line "`NRX_<Class>` (N rows; ...)" followed by a
    table with the columns key, id text, severity, category (with
    "/ sub-category"), type, cause, provider and summary, the class line
    or a "Common to every row" line giving the provider and alert type
    where a table has no such column;
  - the heartbeat table (class, X, providerName, alertType) and the
    consolidated-status policy row;
  - the rows given whole ("- `NRX_<Class>` key N: `column` "text"; ...");
  - the ia64 row set: its table of keys per class and its bullets marked
    "(bastion row set)".

Usage: alert_rows_expected.py < row-lists.md > indicationdb_expected_rows.inc

Run it once when the lists change and read its output through by hand;
the test compares every compiled row with it. A column the lists leave to
the implementer is written as nullptr and not compared.
"""

import re
import sys

TEXT_COLUMNS = ("description", "probableCauseDescription", "recommendedActions")


def quoted(cell):
    m = re.search(r'"([^"]*)"', cell)
    return m.group(1) if m else None


def keys_of(text):
    """ "6 to 16, 100" -> [6..16, 100]; "1 (own row, below)" -> [1]."""
    text = re.sub(r"\(.*?\)", "", text)
    out = []
    for part in text.split(","):
        part = part.strip()
        m = re.fullmatch(r"(\d+) to (\d+)", part)
        if m:
            out += list(range(int(m.group(1)), int(m.group(2)) + 1))
        elif part:
            out.append(int(part))
    return out


def pairs(text):
    """`column` "text" or `column` number/empty, in order."""
    out = []
    for m in re.finditer(r'`(\w+)` (?:"([^"]*)"|(-?\d+)\b|(empty))', text):
        name, s, n, empty = m.groups()
        out.append((name, s if s is not None else (int(n) if n is not None else "")))
    return out


def table_rows(lines, i):
    """The header cells and body rows of the table starting at lines[i]."""
    header = [c.strip() for c in lines[i].strip().strip("|").split("|")]
    rows = []
    j = i + 2
    while j < len(lines) and lines[j].startswith("|"):
        rows.append([c.strip() for c in lines[j].strip().strip("|").split("|")])
        j += 1
    return header, rows, j


def main():
    lines = sys.stdin.read().splitlines()

    heartbeat = {}  # class -> X
    policy = {}
    policy_power_cause = None
    classes = {}  # class -> list of rows (dicts), in order
    order = []
    ia64_keys = {}  # class -> keys
    ia64_own = {}  # (class, key) -> row
    ia64_changes = []  # (class, key, pairs)
    given = []  # (class, [keys], line)

    common = {}
    i = 0
    while i < len(lines):
        line = lines[i]
        if line.startswith("# "):
            common = {}
        if line.startswith("Common to every row"):
            common = dict(pairs(line))
        if line.startswith("| class | X |"):
            _, rows, i = table_rows(lines, i)
            for r in rows:
                heartbeat[r[0].strip("`")] = quoted(r[1])
            continue
        if line.startswith("Consolidated-status policy rows."):
            m = re.search(r"carry the same row: (.*?)\. In the power supply", line)
            policy = dict(pairs(m.group(1)))
            policy_power_cause = quoted(line[line.index("In the power supply class alone"):])
        if line.startswith("| class | keys, in order |"):
            _, rows, i = table_rows(lines, i)
            for r in rows:
                ia64_keys[r[0].strip("`")] = keys_of(r[1])
            continue
        m = re.match(r"`(NRX_\w+)` \((\d+) rows?; ?(.*)\):$", line)
        if m and i + 2 < len(lines) and lines[i + 2].startswith("| key"):
            name, count, note = m.group(1), int(m.group(2)), m.group(3)
            defaults = dict(common)
            exceptions = {}
            for col, val in pairs(note):
                defaults[col] = val
            e = re.search(r'`providerName` "[^"]*" but "([^"]*)" in key (\d+)', note)
            if e:
                exceptions[int(e.group(2))] = {"providerName": e.group(1)}
            for e in re.finditer(r'"([^"]*)" in keys? ([\d, and]+)', note):
                if "otherEventCategory" in note:
                    for k in keys_of(e.group(2).replace(" and ", ",")):
                        exceptions.setdefault(k, {})["otherEventCategory"] = e.group(1)
            header, rows, i = table_rows(lines, i + 2)
            out = []
            for r in rows:
                cell = dict(zip(header, r))
                cat = cell["category"].split("/")
                row = {
                    "key": int(cell["key"]),
                    "eventIdText": cell["id text"],
                    "perceivedSeverity": int(cell["severity"]),
                    "eventCategory": int(cat[0]),
                    "eventSubCategory": int(cat[1]) if len(cat) > 1 else 0,
                    "alertType": int(cell["type"]) if "type" in cell else defaults.get("alertType"),
                    "probableCause": int(cell["cause"]),
                    "providerName": quoted(cell["provider"]) if "provider" in cell
                    else defaults.get("providerName"),
                    "summary": quoted(cell["summary"]),
                    "otherEventCategory": "",
                }
                for t in TEXT_COLUMNS:
                    row[t] = None
                if "(heartbeat row" in cell["summary"]:
                    x = heartbeat[name]
                    row["description"] = x + " Heart Beat test indication"
                    row["probableCauseDescription"] = x + " Heart Beat"
                    row["recommendedActions"] = "No action is recommended"
                if "(consolidated-status policy row" in cell["summary"]:
                    for t in TEXT_COLUMNS + ("otherEventCategory",):
                        row[t] = policy[t]
                    if name == "NRX_PowerSupplyIndication":
                        row["probableCauseDescription"] = policy_power_cause
                row.update(exceptions.get(row["key"], {}))
                if row["alertType"] is None or row["providerName"] is None:
                    sys.exit("%s key %d: no provider or alert type" % (name, row["key"]))
                out.append(row)
            if len(out) != count:
                sys.exit("%s: %d rows listed, %d announced" % (name, len(out), count))
            classes[name] = out
            order.append(name)
            continue
        m = re.match(r"- `(NRX_\w+)` keys? ([\d, and]+?)( \(bastion row set\))?( \([^)]*\))?: (.*)$", line)
        if m:
            name, ks, bastion, text = m.group(1), m.group(2), m.group(3), m.group(5)
            keys = keys_of(ks.replace(" and ", ","))
            if bastion:
                if text.startswith("the same row with "):
                    ia64_changes.append((name, keys[0], [("sameAs", "NRX_MCARecordLogIndication")] + pairs(text)))
                elif name in ("NRX_MCARecordLogIndication",):
                    ia64_changes.append((name, keys[0], pairs(text)))
                else:
                    ia64_changes.append((name, keys[0], pairs(text)))
            else:
                given.append((name, keys, text))
        i += 1

    def row_of(name, key):
        for r in classes[name]:
            if r["key"] == key:
                return r
        sys.exit("%s has no key %d" % (name, key))

    for name, keys, text in given:
        # "`description` "a", "b" and "c" respectively" gives one text per
        # key; a single text goes to every key.
        for col in TEXT_COLUMNS + ("otherEventCategory",):
            m = re.search(r"`%s` ((?:\"[^\"]*\"(?:, | and )?)+)( respectively)?" % col, text)
            if not m:
                continue
            texts = re.findall(r'"([^"]*)"', m.group(1))
            for n, key in enumerate(keys):
                row_of(name, key)[col] = texts[n] if m.group(2) else texts[0]
        # "Keys 102 and 103 differ only in `description`, "x" and "y""
        d = re.search(r"Keys ([\d and]+) differ only in `description`, ((?:\"[^\"]*\"(?: and )?)+)", text)
        if d:
            base = row_of(name, keys[0])
            for key, t in zip(keys_of(d.group(1).replace(" and ", ",")), re.findall(r'"([^"]*)"', d.group(2))):
                other = row_of(name, key)
                for col in TEXT_COLUMNS:
                    other[col] = base[col]
                other["description"] = t

    ia64 = {}
    for name, keys in ia64_keys.items():
        if name in classes:
            ia64[name] = [dict(row_of(name, k)) for k in keys]
        else:
            ia64[name] = []
    for name, key, changes in ia64_changes:
        rows = ia64[name]
        if changes and changes[0][0] == "sameAs":
            row = dict(ia64[changes[0][1]][0])
            changes = changes[1:]
            rows.append(row)
        else:
            found = [r for r in rows if r["key"] == key]
            if found:
                row = found[0]
            else:
                row = {"key": key, "eventSubCategory": 0, "otherEventCategory": ""}
                rows.append(row)
        for col, val in changes:
            row[col] = val
    for name, keys in ia64_keys.items():
        got = [r["key"] for r in ia64[name]]
        if got != keys:
            sys.exit("ia64 %s: keys %s, listed %s" % (name, got, keys))

    def lit(v):
        if v is None:
            return "nullptr"
        if isinstance(v, int):
            return str(v)
        return '"' + v.replace("\\", "\\\\").replace('"', '\\"') + '"'

    print("// Generated by alert_rows_expected.py from the alert row lists; checked by")
    print("// hand. Columns: machine, class, key, id text, severity, category,")
    print("// sub-category, alert type, cause, provider, summary, other category,")
    print("// description, probable cause description, recommended actions")
    print("// (nullptr: the text is the implementer's and is not compared).")
    total = {"x86_64": 0, "ia64": 0}
    for machine, sets in (("x86_64", {n: classes[n] for n in order}), ("ia64", ia64)):
        for name, rows in sets.items():
            for r in rows:
                total[machine] += 1
                cols = [machine, name, r["key"], r["eventIdText"], r["perceivedSeverity"],
                        r["eventCategory"], r["eventSubCategory"], r["alertType"],
                        r["probableCause"], r["providerName"], r["summary"],
                        r["otherEventCategory"], r["description"],
                        r["probableCauseDescription"], r["recommendedActions"]]
                print("{" + ", ".join(lit(c) for c in cols) + "},")
    print("// %d rows on x86_64, %d on ia64" % (total["x86_64"], total["ia64"]))


if __name__ == "__main__":
    main()
