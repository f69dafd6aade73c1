#!/usr/bin/env python3
"""Prints the benchmark figures of one korvane_bench run as one table, each figure next to the
baseline measured in the same run and their ratio, then every other figure of the run.

    korvane_bench --benchmark_out=bench.json --benchmark_out_format=json
    python3 bench/report.py bench.json

The table is Markdown, so it can be pasted into docs/PERFORMANCE.md as it is.
"""

import json
import re
import sys

# (section, what is measured, figure, baseline, what the baseline is). A figure is a benchmark
# name, optionally with ":counter" to take that counter instead of the time.
PAIRS = [
    ("Reading", "Enter an area of 1,000 messages", "BM_EnterArea/1000",
     "BM_BareListing/1000", "bare listing of the directory"),
    ("Reading", "Enter an area of 10,000 messages", "BM_EnterArea/10000",
     "BM_BareListing/10000", "bare listing of the directory"),
    ("Reading", "Enter an area of 30,000 messages", "BM_EnterArea/30000",
     "BM_BareListing/30000", "bare listing of the directory"),
    ("Reading", "Next across a gap of 30,000 numbers", "BM_NextAcrossGap",
     "BM_OpenMissingFilesBaseline", "30,000 opens of missing files"),
    ("Reading", "30,000 probes for missing message files", "BM_ProbeMissingThroughOpenExistingFile",
     "BM_ProbeMissingThroughPlainOpen", "30,000 opens of missing files"),
    ("Reading", "Open each of 1,000 message files by their names", "BM_OpenExistingThroughOpenExistingFile/0",
     "BM_OpenExistingThroughPlainOpen", "1,000 plain opens of the same files"),
    ("Reading", "the same, asked for as N.MSG (the files are N.msg)", "BM_OpenExistingThroughOpenExistingFile/1",
     "BM_OpenExistingThroughPlainOpen", "1,000 plain opens of the same files"),
    ("Reading", "Draw page 1 of an 8 KB text", "BM_DrawTextPage",
     "BM_CopyPageBytesIntoCells", "copying the page's bytes into cells"),
    ("Reading", "Draw page 1 of an 8 KB text with CHARSET", "BM_DrawTextPageFullDisplay/0",
     "BM_DrawTextPage", "the classic page draw"),
    ("Reading", "the same, the text in UTF-8", "BM_DrawTextPageFullDisplay/1",
     "BM_DrawTextPage", "the classic page draw"),
    ("Editor", "Load an 8 KB message, quoting", "BM_LoadQuoted8KMessage",
     "BM_CopyMessageIntoLineBuffers", "copying the bytes into line buffers"),
    ("Editor", "Find that finds nothing, 7,500 lines", "BM_SearchFindsNothing/7500",
     "BM_PlainByteSearchFindsNothing/7500", "plain byte search of the same text"),
    ("Editor", "Find that finds nothing, 15,000 lines", "BM_SearchFindsNothing/15000",
     "BM_PlainByteSearchFindsNothing/15000", "plain byte search of the same text"),
    ("Editor", "Find that finds nothing, 30,000 lines", "BM_SearchFindsNothing/30000",
     "BM_PlainByteSearchFindsNothing/30000", "plain byte search of the same text"),
    ("Nodelist", "1,000 lookups by number, cold pages", "BM_FindExactByNumberCold",
     "BM_PlainReadsOfAColdLookup", "the same number of plain reads"),
    ("Nodelist", "1,000 lookups by number, warm pages", "BM_FindExactByNumberWarm",
     "BM_PlainReadsOfAColdLookup", "the same number of plain reads"),
    ("Nodelist", "1,000 lookups by name, cold pages", "BM_FindAtLeastByNameCold",
     "BM_PlainReadsOfAColdLookup", "the same number of plain reads"),
    ("Nodelist", "1,000 lookups by name, warm pages", "BM_FindAtLeastByNameWarm",
     "BM_PlainReadsOfAColdLookup", "the same number of plain reads"),
    ("Writing", "New message in an area of 5,000 messages", "BM_NewMessage/5000",
     "BM_NewMessage/100", "the same in an area of 100"),
    ("JAM", "Enter a JAM area of 10,000 messages", "BM_JamEnterArea/10000",
     "BM_JamReadIndexOnce/10000", "reading its .jdx once"),
    ("JAM", "Next message in that JAM area", "BM_JamNextMessage/10000",
     "BM_StoredNextMessage/10000", "Next in a *.MSG area of as many messages"),
    ("JAM", "New message into that JAM area", "BM_JamNewMessage/10000",
     "BM_JamNewMessage/100", "the same into a JAM area of 100"),
    ("Nodelist", "Compile 20,000 nodes and 5,000 points (korvane-nodelist)", "BM_CompileNodelistProgram",
     "BM_CrashlistBaseline", "crashlist on the same files"),
    ("Terminal", "Type one character mid-line, xterm-256color",
     "BM_TerminalBytesTypeOneCharacter/xterm:bytes/key",
     "BM_TerminalBytesOneRowRedrawn:bytes/key", "one text row drawn"),
    ("Terminal", "Type one character mid-line, tmux-256color",
     "BM_TerminalBytesTypeOneCharacter/tmux:bytes/key",
     "BM_TerminalBytesOneRowRedrawn:bytes/key", "one text row drawn"),
    ("Terminal", "Cursor down one line (editor), xterm-256color",
     "BM_TerminalBytesCursorDownOneLine/xterm:bytes/key",
     "BM_TerminalBytesOneRowRedrawn:bytes/key", "one text row drawn"),
    ("Terminal", "Cursor down one line (editor), tmux-256color",
     "BM_TerminalBytesCursorDownOneLine/tmux:bytes/key",
     "BM_TerminalBytesOneRowRedrawn:bytes/key", "one text row drawn"),
    ("Terminal", "PgDn in the editor", "BM_TerminalBytesEditorPageDown:bytes/key",
     "BM_TerminalBytesWholeScreenRedrawn/80x25:bytes/key", "the whole screen drawn"),
    ("Terminal", "PgDn in the reader", "BM_TerminalBytesReaderPageDown:bytes/key",
     "BM_TerminalBytesWholeScreenRedrawn/80x25:bytes/key", "the whole screen drawn"),
    ("Terminal", "Next message in the reader", "BM_TerminalBytesReaderNewMessage:bytes/key",
     "BM_TerminalBytesWholeScreenRedrawn/80x25:bytes/key", "the whole screen drawn"),
    ("Terminal", "Type one character mid-line, 200x60",
     "BM_TerminalBytesTypeOneCharacter200x60:bytes/key",
     "BM_TerminalBytesTypeOneCharacter/xterm:bytes/key", "the same at 80x25"),
    ("Terminal", "PgDn in the reader, 200x60, per text row",
     "BM_TerminalBytesReaderPageDownPerRow/200x60:bytes/row",
     "BM_TerminalBytesReaderPageDownPerRow/80x25:bytes/row", "the same at 80x25"),
    ("Terminal", "The editor drawn again after 80x25 grew to 200x60",
     "BM_TerminalBytesRedrawAfterResize:bytes/key",
     "BM_TerminalBytesWholeScreenRedrawn/200x60:bytes/key", "the whole 200x60 screen drawn"),
    ("Lists", "Area list of 200 areas x 1,000 messages, counts shown", "BM_AreaListFirstScreen",
     "BM_AreaListListingDirectories", "listing those 200 directories"),
    ("Lists", "the same, shown again in the session", "BM_AreaListFirstScreenAgain",
     "BM_AreaListListingDirectories", "listing those 200 directories"),
    ("Lists", "the same, marks of mail to the user drawn in view", "BM_AreaListMarksInView",
     "BM_AreaListListingDirectories", "listing those 200 directories"),
    ("Lists", "Message list of 10,000 messages, first screen", "BM_MessageListFirstScreen",
     "BM_ReadHeadersOnce", "reading 10,000 headers once"),
    ("Lists", "Cursor down in the message list, bytes", "BM_TerminalBytesMessageListDown:bytes/key",
     "BM_TerminalBytesReaderNewMessage:bytes/key", "Next message in the reader"),
    ("Lists", "PgDn in the message list, bytes", "BM_TerminalBytesMessageListPageDown:bytes/key",
     "BM_TerminalBytesReaderNewMessage:bytes/key", "Next message in the reader"),
    ("Lists", "Cursor down in the message list, time", "BM_TerminalBytesMessageListDown",
     "BM_TerminalBytesReaderNewMessage", "Next message in the reader"),
    ("Lists", "PgDn in the message list, time", "BM_TerminalBytesMessageListPageDown",
     "BM_TerminalBytesReaderNewMessage", "Next message in the reader"),
]

# Figures with a target rather than a baseline.
SINGLES = [
    ("Editor", "CPU per typed character, end of 5,000 lines", "BM_TypeAtTheEndOf5000Lines", "time"),
    ("Idle", "Command bar, 10 s", "BM_IdleCommandBar", "idle"),
    ("Idle", "Editor, 10 s", "BM_IdleEditor", "idle"),
    ("Start-up", "Demo setup, to the first message", "BM_StartUpDemo", "time"),
    ("Start-up", "the same, in-process share", "BM_StartUpInProcessDemo", "time"),
    ("Start-up", "10,000 messages, 20,000-node nodelist", "BM_StartUp10000Messages20000Nodes", "time"),
    ("Start-up", "the same, in-process share", "BM_StartUpInProcess10000Messages20000Nodes", "time"),
    ("Lists", "- in an area of 10,000 messages, after the first", "BM_ReplyParentKey", "time"),
    ("Lists", "+ in the same area", "BM_FirstReplyKey", "time"),
    ("Lists", "- in a JAM area of 10,000 messages", "BM_JamReplyParentKey", "time"),
    ("Lists", "T on a thread of 10,000 messages", "BM_ThreadKey", "time"),
    ("Lists", "Message list of a 10,000-message JAM area, first screen", "BM_JamMessageListFirstScreen", "time"),
]

NS_PER_UNIT = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}


def plain_name(name):
    """A benchmark's name without the suffixes Google Benchmark adds for its run options."""
    return re.sub(r"/(iterations:\d+|manual_time|real_time|min_time:[\d.]+s?)", "", name)


def load(path):
    """The run's context, its figures by name, and (name, message) of every benchmark that failed."""
    with open(path, encoding="utf-8") as stream:
        data = json.load(stream)
    runs = {}
    failed = []
    for run in data.get("benchmarks", []):
        if run.get("error_occurred"):
            failed.append((plain_name(run["name"]), run.get("error_message", "")))
            continue
        if run.get("run_type", "iteration") != "iteration":
            continue
        runs.setdefault(plain_name(run["name"]), run)
    return data.get("context", {}), runs, failed


def time_ns(run):
    return run["real_time"] * NS_PER_UNIT[run.get("time_unit", "ns")]


def format_time(ns):
    for unit, size in (("s", 1e9), ("ms", 1e6), ("µs", 1e3)):
        if ns >= size:
            return f"{ns / size:.3g} {unit}"
    return f"{ns:.3g} ns"


def figure(runs, wanted):
    """(value, text) of a figure "NAME" (its time) or "NAME:counter", or None when it did not run."""
    name, _, counter = wanted.partition(":")
    run = runs.get(name)
    if run is None:
        return None
    if counter:
        if counter not in run:
            return None
        value = run[counter]
        return value, f"{value:.0f} bytes" if counter.startswith("bytes") else f"{value:.3g}"
    value = time_ns(run)
    return value, format_time(value)


def single(runs, name, kind):
    run = runs.get(name)
    if run is None:
        return "did not run"
    if kind == "idle":
        return f"{run.get('cpu_ms', 0):.1f} ms CPU, {run.get('wakeups', 0):.0f} wake-ups"
    return format_time(time_ns(run))


def counters_of(run):
    skip = {"name", "run_name", "run_type", "family_index", "per_family_instance_index", "repetitions",
            "repetition_index", "threads", "iterations", "real_time", "cpu_time", "time_unit",
            "aggregate_name", "aggregate_unit", "label"}
    shown = []
    for key, value in run.items():
        if key in skip or not isinstance(value, (int, float)):
            continue
        shown.append(f"{key}={value:.4g}")
    return ", ".join(shown)


def main(argv):
    if len(argv) != 2:
        print(__doc__.strip())
        return 2
    context, runs, failed = load(argv[1])
    used = set()
    lines = ["| Of | Figure | Measured | Baseline | Baseline measured | Ratio |",
             "|---|---|---|---|---|---|"]
    for section, label, wanted, baseline, baseline_label in PAIRS:
        measured = figure(runs, wanted)
        base = figure(runs, baseline)
        used.update({wanted.partition(":")[0], baseline.partition(":")[0]})
        ratio = f"{measured[0] / base[0]:.2f}x" if measured and base and base[0] > 0 else "-"
        lines.append(f"| {section} | {label} | {measured[1] if measured else 'did not run'} | "
                     f"{baseline_label} | {base[1] if base else 'did not run'} | {ratio} |")
    for section, label, name, kind in SINGLES:
        used.add(name)
        lines.append(f"| {section} | {label} | {single(runs, name, kind)} | - | - | - |")

    host = context.get("host_name", "this machine")
    cpus = context.get("num_cpus", "?")
    print(f"Figures of one run on {host} ({cpus} CPUs), {context.get('date', '')}")
    print()
    print("\n".join(lines))
    others = [name for name in runs if name not in used]
    if others:
        print()
        print("| Other figures | Time | Counters |")
        print("|---|---|---|")
        for name in others:
            print(f"| {name} | {format_time(time_ns(runs[name]))} | {counters_of(runs[name])} |")
    if failed:
        print()
        for name, message in failed:
            print(f"FAILED: {name}: {message}")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
