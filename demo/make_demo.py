#!/usr/bin/env python3
"""Writes the demo point setup: configuration, area file and the stored messages of five areas.

Every message file is written byte-exact: the 190-byte header (little-endian 16-bit numbers)
followed by the text and one NUL byte. Run it from anywhere; it writes next to itself.
The generated files are kept in the repository, so the demo runs without this script.
"""

import os
import shutil
import struct
import textwrap
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))

# Attribute bits of the stored header.
PRIVATE, CRASH, RECEIVED, SENT, FILE_ATTACHED = 0x0001, 0x0002, 0x0004, 0x0008, 0x0010
KILL_SENT, LOCAL, HOLD = 0x0080, 0x0100, 0x0200

CRLF = b"\r\n"
SOFT = b" \x8d\n"  # a line the editor wrapped inside a paragraph

ME = ("Tom Gardner", 2426, 100, 7)  # the demo point 2:2426/100.7


def field(text, size):
    raw = (text if isinstance(text, bytes) else text.encode("cp437"))[:size]
    return raw + b"\0" * (size - len(raw))


def header(frm, to, subject, date, orig, dest, attributes, times_read=0, cost=0):
    return b"".join([
        field(frm, 36), field(to, 36), field(subject, 72), field(date, 20),
        struct.pack("<hhhhhh", times_read, dest[1], orig[1], cost, orig[0], dest[0]),
        b"\0" * 8,
        struct.pack("<hHh", 0, attributes, 0),
    ])


def kludges(*lines):
    return b"".join(b"\x01" + line.encode("cp437") + CRLF for line in lines)


def hard(lines, end=CRLF):
    """Lines joined by one line end; the last line has none."""
    return end.join(line.encode("cp437") for line in lines)


def paragraphs(text, width=70):
    """Blank-line separated paragraphs, wrapped with soft line ends, ended by hard ones."""
    out = []
    for paragraph in text.strip("\n").split("\n\n"):
        if paragraph.startswith(" "):  # indented blocks keep their own lines
            out.append(hard(paragraph.split("\n")))
            continue
        wrapped = textwrap.wrap(" ".join(paragraph.split()), width)
        out.append(SOFT.join(line.encode("cp437") for line in wrapped))
    return (CRLF + b" " + CRLF).join(out)


def echo_tail(origin, address, seen_by, path, end=CRLF):
    return end + hard(["", "---", " * Origin: %s (2:%s)" % (origin, address),
                       "SEEN-BY: " + seen_by], end) + end + b"\x01PATH: " + path.encode() + end


def write_message(area, name, head, text):
    os.makedirs(os.path.join(HERE, area), exist_ok=True)
    assert len(head) == 190, name
    with open(os.path.join(HERE, area, name), "wb") as f:
        f.write(head + text + b"\0")


def write_lastread(area, number):
    with open(os.path.join(HERE, area, "LASTREAD"), "wb") as f:
        f.write(struct.pack("<h", number))


def write_text(name, lines):
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(b"".join(line.encode("cp437") + CRLF for line in lines))


def config():
    write_text("KORVANE.CFG", [
        "; KORVANE configuration of the demo point 2:2426/100.7",
        "POINT USERNAME Tom Gardner",
        "DIRECTORY MAIL NETMAIL/",
        "POINT NET 2426",
        "POINT NODE 100",
        "BOSS NET 2426",
        "BOSS NODE 100",
        "EXPERT OFF",
        "EXTERNAL NODESEARCH ON",
        "EDITOR RIGHTMARGIN 78",
        "; 4D addressing: INTL, FMPT, MSGID and TZUTC lines, tear and origin lines in echomail",
        "POINT ADDRESS 2:2426/100.7",
        "ORIGIN Tom's point in the Havelland",
        "CHARSET CP437",
    ])
    write_text("KORVANE.ARE", [
        "ECHO/FIDOTECH/ Fido technical talk",
        "ECHO/POINTS/   Point operators' corner",
        "ECHO/LOCAL/ Havelland local chat",
        "ECHO/NEWAREA/ New area, no messages yet",
    ])


def netmail():
    area = "NETMAIL"
    write_message(area, "1.MSG", header(
        "Jutta Kolberg", "Tom Gardner", "Welcome to net 2426", "02 Mar 25  18:41:07",
        (2426, 1), (2426, 100), PRIVATE | RECEIVED, times_read=1),
        kludges("INTL 2:2426/100 2:2426/1", "TOPT 7", "MSGID: 2:2426/1 67c4a2b1") + paragraphs("""
Hello Tom,

Klaus tells me you are now a point of 2426/100. Welcome to net 2426! As the gateway of the net I \
keep the segment of the nodelist for our net, and I send the weekly difference file out every \
Friday evening.

A few things you should know as a new point: your boss node carries all your mail, so please \
poll him at least once a day. Crash mail to other nets is fine when it is urgent, but keep it \
short. Use the Points echo for questions about point software; people there are very helpful.

 Net 2426 at a glance:
   2426/1     Havel Gateway, nodelist segment
   2426/5     Lakeside Mailbox, files and echoes
   2426/17    Old Mill BBS
   2426/30    Beacon Link
   2426/100   Night Owl Point Base, your boss

Regards,
Jutta
""") + CRLF)

    write_message(area, "2.MSG", header(
        "Tom Gardner", "Jutta Kolberg", "Re: Welcome to net 2426", "03 Mar 25 07:55:12",
        (2426, 100), (2426, 1), PRIVATE | LOCAL | SENT),
        kludges("INTL 2:2426/1 2:2426/100", "FMPT 7", "MSGID: 2:2426/100.7 67c5611e",
                "REPLY: 2:2426/1 67c4a2b1") + hard([
            "Hello Jutta,",
            " ",
            " JK> Klaus tells me you are now a point of 2426/100. Welcome to net 2426!",
            " ",
            "Thank you! It took me one evening to get everything running, and the",
            "first poll brought in more echomail than I expected.",
            " ",
            " JK> Use the Points echo for questions about point software",
            " ",
            "I will. See you there.",
            " ",
            "Tom",
        ]) + CRLF)

    write_message(area, "3.MSG", header(
        "Matthias Issleib", "Tom Gardner", "Nodelist for your point", "04 Mar 25  21:03:44",
        (2426, 5), (2426, 100), PRIVATE | CRASH),
        kludges("INTL 2:2426/100 2:2426/5", "TOPT 7", "MSGID: 2:2426/5 67c75c01") + hard([
            "Hi Tom,",
            "",
            "you asked how to get names into the lookup. Take the weekly nodelist,",
            "compile it with the nodelist compiler that comes with your reader, and",
            "add a small points list for the points you write to often.",
            "",
            "Then type a name at the To prompt of a new netmail and the reader",
            "offers the entries that start with it.",
            "",
            "Matthias",
        ], b"\r") + b"\r")

    write_message(area, "5.MSG", header(
        "Carola Tessendorf", "Tom Gardner", "Meeting in Magdeburg", "09 Mar 25  10:15:00",
        (512, 3), (2426, 100), 0),
        kludges("INTL 2:2426/100 2:512/3", "TOPT 7", "MSGID: 2:512/3 67cd5f3c", "CHRS: CP437 2")
        + paragraphs("""
Dear Tom,

Swantje told me that you are visiting Magdeburg in April. Our regional meeting is on the second \
Saturday of the month in the back room of the caf\u00e9 by the cathedral, starting at \
two in the afternoon. Bring your laptop if you want help with your setup.

Greetings from net 512,
Carola
""") + CRLF)

    write_message(area, "6.MSG", header(
        "Tom Gardner", "Klaus Fiebiger", "POINTS.TXT", " 9 Mar 25 20:30:11",
        (2426, 100), (2426, 100), LOCAL | FILE_ATTACHED | KILL_SENT),
        kludges("FMPT 7", "MSGID: 2:2426/100.7 67cdf0a3") + hard([
            "Klaus,",
            "",
            "here is the updated points list for your node, with the new address",
            "of point 3.",
            "",
            "Tom",
        ]) + CRLF)

    letter = """
Hi Tom,

here is the long answer I promised about running a point. I write it down once, so you can keep \
it and I can send it to the next newcomer too. It got longer than planned; page through it at \
your leisure.

1. Polling and routing

Your boss node is your only link. Everything you write goes to him first, and he routes it on: \
netmail to other nets usually through the net host, echomail to his feeds. So it does not \
matter where the addressee lives; you always poll the same system. Do not send crash mail to \
other systems directly unless you really must: your boss cannot see it, and it costs you the \
call.

2. Point numbers

In your messages the header carries the address of your boss, 2426/100, and a small kludge line \
tells the others that you are point 7 of it. Replies to you carry the same kind of line for your \
point number, which is how your boss knows the mail is for you and not for his own sysop. Your \
reader writes these lines for you; you only see them when you switch the kludge lines on.

3. Areas

Netmail is private mail between two people. Echomail areas are public conferences; everything \
you write there is read by hundreds of people in several countries, so write as if you were \
speaking in a full room. Read an echo for a while before you write in it, and read the rules \
that the moderator posts every month.

4. Quoting

When you reply, quote only the lines you answer, and put the initials of the writer in front of \
them. Nobody wants to read the whole message again below a reply of one line. Your reader \
quotes the text for you when you use the quoting reply; delete what you do not need before you \
save.

5. Files

File requests and attached files go through your boss as well. Mark a message as a file request \
and put the file names in the subject; the answer arrives with your next poll. Attached files \
must lie in a directory your mailer can reach.

6. Keeping things tidy

Old messages pile up quickly. Kill what you have read and do not need, and move the messages \
you want to keep to an area of their own. Your tosser purges old echomail on its own if you let \
it, but netmail stays until you remove it.

7. When things go wrong

If a poll fails, check the log of your mailer first. If your messages do not arrive, look at the \
addresses in the header and at the point lines; a wrong point number is the most common fault. \
And if nothing helps, write to your boss: he has seen every problem before.

That is all for now. Enjoy the echoes, and welcome again.

Swantje
"""
    write_message(area, "8.MSG", header(
        "Swantje Hollmann", "Tom Gardner", "Running a point: the long answer", "11 Mar 25  22:47:30",
        (512, 3), (2426, 100), HOLD),
        kludges("INTL 2:2426/100 2:512/3", "TOPT 7", "FMPT 5", "MSGID: 2:512/3.5 67d0b8f2")
        + paragraphs(letter) + CRLF)
    write_lastread(area, 2)


def fidotech():
    area = "ECHO/FIDOTECH"
    all_ = (2426, 100)
    seen = "512/3 2426/1 5 17 30 100"

    write_message(area, "1.MSG", header(
        "Jutta Kolberg", "All", "Echo rules, please read", "01 Mar 25  09:00:00",
        (2426, 1), all_, 0, times_read=2),
        kludges("MSGID: 2:2426/1 67c2cb10") + paragraphs("""
Hello all,

this echo is for technical talk about FidoNet software, mailers, tossers, readers and the \
formats they share. Please keep messages on topic, quote sparingly and sign with your name. \
No binaries in the text, no commercial advertising.

Happy hacking,
Jutta, moderator
""") + echo_tail("Havel Gateway", "2426/1", seen, "2426/1"))

    write_message(area, "2.MSG", header(
        "Matthias Issleib", "All", "Soft line ends?", "02 Mar 25  12:30:45",
        (2426, 5), all_, 0),
        kludges("MSGID: 2:2426/5 67c45e7a") + hard([
            "Hello all,",
            "",
            "what exactly is a soft line end in a stored message? My editor writes",
            "some lines with a strange character at the end and I wonder whether",
            "that is a bug.",
            "",
            "Matthias",
        ], b"\r") + echo_tail("Lakeside Mailbox", "2426/5", seen, "2426/5 1", b"\r"))

    write_message(area, "3.MSG", header(
        "Dieter Oberlin", "Matthias Issleib", "Re: Soft line ends?", "02 Mar 25  19:02:11",
        (2426, 30), all_, 0),
        kludges("MSGID: 2:2426/30 67c4ba33", "REPLY: 2:2426/5 67c45e7a") + hard([
            "Hello Matthias,",
            "",
            " MI> what exactly is a soft line end in a stored message?",
            "",
            "It marks a line that the editor wrapped inside a paragraph: the byte 141",
            "(a carriage return with the top bit set) followed by a line feed. A",
            "reader is free to flow such lines again to the width of its screen,",
            "while the plain carriage return ends a paragraph. Nothing is wrong with",
            "your editor.",
            "",
            "Dieter",
        ], b"\r") + echo_tail("Beacon Link", "2426/30", seen, "2426/30 1", b"\r"))

    format_text = """
Hello all,

since the question came up again, here is a short walk through the stored message format, the \
one with one file per message. Every file is named after its message number, 1.MSG, 2.MSG and \
so on, and every file starts with a header of 190 bytes, followed by the text.

The header holds these fields, numbers in little-endian order:

   offset  size  field
       0    36   from name
      36    36   to name
      72    72   subject
     144    20   date and time, as text
     164     2   times read
     166     2   destination node
     168     2   origin node
     170     2   cost
     172     2   origin net
     174     2   destination net
     176     8   reserved
     184     2   reply to
     186     2   attributes
     188     2   next reply

The names and the subject are ended by a NUL byte inside their field, unless they fill it \
completely. The date is a text such as 01 Jan 86 02:34:56, and programs differ in the number \
of blanks they put between date and time, so never parse it if you can avoid it.

The attribute word has sixteen bits. The ones you meet every day are private, crash, received, \
sent, file attached, kill when sent, local and hold. File request and update request put the \
names of the files into the subject field.

The text follows the header directly and ends with a NUL byte. Lines end with a carriage \
return; some programs add a line feed, some write the soft line end described in the other \
thread. Lines starting with the byte 1 are kludge lines: they carry the message id, the reply \
link, the zone information and the point numbers, which do not fit into the header. A reader \
normally hides them.

Echomail adds a tear line of three dashes, an origin line with the address of the system where \
the message was written, and the SEEN-BY and PATH lines that keep messages from running in \
circles.

The last-read pointer of an area is kept in a small file of its own, LASTREAD, which holds one \
16-bit number: the message last read.

One word of warning: point addresses are not in the header at all. A message from a point \
carries the address of its boss node in the header and the point number in a kludge line. If \
you write a tool that sorts mail by address, read those lines too.

That's it. Corrections welcome.

Norbert
"""
    write_message(area, "4.MSG", header(
        "Norbert Niederau", "All", "The stored message format in brief", "03 Mar 25  23:12:09",
        (2426, 17), all_, 0),
        kludges("MSGID: 2:2426/17 67c63c9e") + paragraphs(format_text)
        + echo_tail("Old Mill BBS", "2426/17", seen, "2426/17 1"))

    # 5 was killed by the moderator: a gap in the numbering.
    write_message(area, "6.MSG", header(
        "Carola Tessendorf", "Norbert Niederau", "Re: The stored message format in brief",
        "05 Mar 25  08:20:00", (512, 3), all_, 0),
        kludges("MSGID: 2:512/3 67c80a10", "REPLY: 2:2426/17 67c63c9e") + hard([
            "Hallo Norbert,",
            "",
            " NN> programs differ in the number of blanks they put between date and",
            " NN> time, so never parse it if you can avoid it.",
            "",
            "Amen to that. I once saw a date field holding the weekday as well.",
            "",
            "Gruss,",
            "Carola",
        ]) + echo_tail("Elbe Crossing BBS", "512/3", seen, "512/3 2426/1"))

    write_message(area, "7.MSG", header(
        "Tom Gardner", "Norbert Niederau", "Re: The stored message format in brief",
        " 5 Mar 25 19:44:21", (2426, 100), all_, LOCAL | SENT),
        kludges("FMPT 7", "MSGID: 2:2426/100.7 67c8a5f5", "REPLY: 2:2426/17 67c63c9e") + hard([
            "Hello Norbert,",
            "",
            "thank you for the overview; I printed it and pinned it to the wall next",
            "to my desk.",
            "",
            "Tom",
        ]) + echo_tail("Night Owl Point Base", "2426/100.7", seen, "2426/100 1"))

    write_message(area, "8.MSG", header(
        "Norbert Niederau", "Tom Gardner", "Re: The stored message format in brief",
        "06 Mar 25  07:10:33", (2426, 17), all_, 0),
        kludges("MSGID: 2:2426/17 67c94b40", "REPLY: 2:2426/100.7 67c8a5f5") + hard([
            "Hello Tom,",
            "",
            " TG> I printed it and pinned it to the wall next to my desk.",
            "",
            "Then I had better check it once more for typos! Welcome to the echo.",
            "",
            "Norbert",
        ]) + echo_tail("Old Mill BBS", "2426/17", seen, "2426/17 1"))

    for number, (frm, orig, subject, date, body) in enumerate([
        ("Dieter Oberlin", (2426, 30), "Mailer logs", "07 Mar 25  17:05:55",
         ["Does anyone keep their mailer logs longer than a month? Mine grow by",
          "a megabyte a week since I carry the big echoes."]),
        ("Matthias Issleib", (2426, 5), "Re: Mailer logs", "07 Mar 25  21:40:02",
         [" DO> Does anyone keep their mailer logs longer than a month?",
          "",
          "I pack them at the end of every month and keep a year."]),
        ("Jutta Kolberg", (2426, 1), "Nodelist day", "08 Mar 25  06:00:00",
         ["The new nodelist difference file is out. Three new nodes in net 2426,",
          "one node down. Please update your lists."]),
    ], start=9):
        write_message(area, "%d.MSG" % number, header(frm, "All", subject, date, orig, all_, 0),
                      kludges("MSGID: 2:%d/%d 67cb%04x" % (orig[0], orig[1], number))
                      + hard(body) + echo_tail("Net 2426", "%d/%d" % orig, seen, "%d/%d" % orig))
    write_lastread(area, 3)


def points():
    area = "ECHO/POINTS"
    all_ = (2426, 100)
    seen = "2426/1 5 100"
    # This area's newer messages come from a tosser that writes lower-case names.
    messages = [
        ("1.MSG", "Gunnar Eschweiler", (2426, 17), 2, "Hello from a new point", "20 Feb 25  20:00:00",
         b"\r\n", ["Hello everybody,", "",
                   "I am Gunnar, point 2 of the Old Mill. I read mail in the evenings.",
                   "", "Gunnar"]),
        ("2.MSG", "Klaus Fiebiger", (2426, 100), 0, "Re: Hello from a new point", "21 Feb 25  08:12:40",
         b"\r\n", ["Welcome Gunnar! Ask here whenever something does not work.", "", "Klaus"]),
        ("3.msg", "Gunnar Eschweiler", (2426, 17), 2, "Poll schedule", "25 Feb 25  19:30:10",
         b"\n", ["How often do you poll your boss? Once a day seems enough for me,",
                 "but I see replies only the next evening."]),
        ("12.msg", "Klaus Fiebiger", (2426, 100), 0, "Re: Poll schedule", "26 Feb 25  07:05:00",
         b"\n", [" GE> How often do you poll your boss?", "",
                 "My points poll twice a day, morning and evening. Tom, how about you?"]),
        ("13.msg", "Swantje Hollmann", (512, 3), 5, "Points in other zones", "28 Feb 25  16:45:12",
         b"\n", ["Has anyone here run a point under a boss in another zone? I am",
                 "curious how well the routing works these days.", "", "Swantje"]),
    ]
    for name, frm, orig, point, subject, date, end, body in messages:
        lines = ["MSGID: 2:%d/%d%s %s" % (orig[0], orig[1], ".%d" % point if point else "",
                                          "%08x" % zlib.crc32(subject.encode()))]
        if point:
            lines.insert(0, "FMPT %d" % point)
        address = "%d/%d" % orig + (".%d" % point if point else "")
        write_message(area, name, header(frm, "All", subject, date, orig, all_, 0),
                      kludges(*lines) + hard(body, end)
                      + echo_tail("Point corner", address, seen, "%d/%d" % orig, end))


def local():
    area = "ECHO/LOCAL"
    all_ = (2426, 100)
    seen = "2426/5 17 100"
    write_message(area, "1.MSG", header(
        "Norbert Niederau", "All", "Flea market on Saturday", "10 Mar 25  12:00:00",
        (2426, 17), all_, 0),
        kludges("MSGID: 2:2426/17 67ced4c0") + paragraphs("""
Hello neighbours,

the computer flea market at the community hall is on this Saturday from ten to four. I will \
have a box of old modems and a few keyboards; bring cables!

Norbert
""") + echo_tail("Old Mill BBS", "2426/17", seen, "2426/17"))
    write_message(area, "2.MSG", header(
        "Tom Gardner", "Norbert Niederau", "Re: Flea market on Saturday", "10 Mar 25 18:21:09",
        (2426, 100), all_, LOCAL | SENT),
        kludges("FMPT 7", "MSGID: 2:2426/100.7 67cf2215", "REPLY: 2:2426/17 67ced4c0") + hard([
            " NN> I will have a box of old modems",
            "",
            "Keep one for me, please. I will be there at ten.",
            "",
            "Tom",
        ]) + echo_tail("Night Owl Point Base", "2426/100.7", seen, "2426/100"))
    write_message(area, "3.MSG", header(
        "Matthias Issleib", "All", "Stammtisch", "12 Mar 25  09:30:00",
        (2426, 5), all_, 0),
        kludges("MSGID: 2:2426/5 67d15138", "CHRS: CP437 2") + hard([
            "The next sysop evening is on the first Friday of April at the",
            "\xbbGoldener L\xf6we\xab, as usual. \u2500\u2500 Matthias",
        ]) + echo_tail("Lakeside Mailbox", "2426/5", seen, "2426/5"))
    charset_messages(area, all_, seen)


def charset_messages(area, all_, seen):
    """Today's echomail: texts in other charsets, each labelled by its CHRS line, and one
    unlabelled text from a Linux tool with line feeds alone."""
    def text(charset, lines, end=CRLF):
        return end.join(line.encode(charset) for line in lines)

    write_message(area, "4.MSG", header(
        "J\u00fcrgen Wei\u00df".encode("utf-8"), b"All", "Gr\u00fc\u00dfe aus Potsdam".encode("utf-8"),
        "14 Mar 25  10:02:44", (2426, 30), all_, 0),
        kludges("MSGID: 2:2426/30 67d3f1a4", "CHRS: UTF-8 4") + text("utf-8", [
            "Gr\u00fc\u00dfe aus Potsdam!",
            "",
            "Die Fotos vom Flohmarkt liegen hier (die Adresse ist lang, sie steht ganz da):",
            "https://fotos.example.org/havelland/flohmarkt/2025-03-08/album?sortierung=datum&"
            "ansicht=gross&seite=1&auswahl=alle",
            "",
            "Ger\u00e4t\tPreis\tVerk\u00e4ufer",
            "Modem\t5 \u20ac\tNorbert",
            "Tastatur\t2 \u20ac\tMatthias",
            "",
            "Bis bald \u2500 J\u00fcrgen",
        ]) + echo_tail("Potsdam Online", "2426/30", seen, "2426/30"))
    write_message(area, "5.MSG", header(
        "Carola K\u00f6nig".encode("latin-1"), b"All", "Ausflug nach K\u00f6then".encode("latin-1"),
        "15 Mar 25  19:12:08", (512, 3), all_, 0),
        kludges("MSGID: 2:512/3 67d5c2e0", "CHRS: LATIN-1 2") + text("latin-1", [
            "Hallo zusammen,",
            "",
            "wer f\u00e4hrt am Sonntag mit nach K\u00f6then? Abfahrt 9 Uhr am Bahnhof,",
            "R\u00fcckkehr gegen 18 Uhr. Ich bringe Kaffee und Kuchen mit.",
            "",
            "Gr\u00fc\u00dfe, Carola",
        ]) + echo_tail("Elbe Crossing BBS", "512/3", seen, "512/3 2426/1"))
    write_message(area, "6.MSG", header(
        "Ivan Petrov".encode("cp866"), b"All", "\u041f\u0440\u0438\u0432\u0435\u0442 \u0438\u0437 "
        "\u041c\u043e\u0441\u043a\u0432\u044b".encode("cp866"), "16 Mar 25  08:30:00", (2426, 17), all_, 0),
        kludges("MSGID: 2:2426/17.4 67d68a30", "CHRS: CP866 2") + text("cp866", [
            "\u041f\u0440\u0438\u0432\u0435\u0442 \u0432\u0441\u0435\u043c!",
            "",
            "\u042f \u0447\u0438\u0442\u0430\u044e \u044d\u0442\u0443 \u044d\u0445\u0443 "
            "\u0438\u0437 \u041c\u043e\u0441\u043a\u0432\u044b. "
            "\u041d\u0430\u0434\u0435\u044e\u0441\u044c, \u0432\u0441\u0451 "
            "\u0432\u0438\u0434\u043d\u043e \u043f\u0440\u0430\u0432\u0438\u043b\u044c\u043d\u043e.",
            "",
            "\u0418\u0432\u0430\u043d",
        ]) + echo_tail("Moscow Point", "2426/17.4", seen, "2426/17"))
    write_message(area, "7.MSG", header(
        "Swantje Hollmann", "All", "Linux tosser test", "17 Mar 25  21:45:10",
        (512, 3), all_, 0),
        b"\x01MSGID: 2:512/3 67d88bd6\n" + text("cp437", [
            "This one comes from my new Linux tosser: its lines end with a line",
            "feed alone, and the full display still shows them one per row.",
            "",
            "Swantje",
        ], b"\n") + echo_tail("Elbe Crossing BBS", "512/3", seen, "512/3", b"\n"))


def new_area():
    path = os.path.join(HERE, "ECHO/NEWAREA")
    os.makedirs(path, exist_ok=True)
    # Version control keeps no empty directories; this file matches no *.MSG pattern.
    with open(os.path.join(path, ".keep"), "wb") as f:
        f.write(b"")


def main():
    for area in ("NETMAIL", "ECHO"):
        shutil.rmtree(os.path.join(HERE, area), ignore_errors=True)
    config()
    netmail()
    fidotech()
    points()
    local()
    new_area()


if __name__ == "__main__":
    main()
