// The stand-ins' state files: what a write leaves is the INI format that
// QSettings (and so a test or the host writing by hand) reads, a file
// changed by another writer is seen at the next call, a write replaces the
// file through a new one and never follows a link, and a write that fails
// says so and changes nothing.
#include "VexuPlatform.h"

#include "aplog.h"

#include "PhoneTree.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSettings>

#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <set>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct Case {
    const char* key;
    QVariant written;
    QVariant read;  // as the file gives it back: texts, lists of two or more
};

QList<Case> cases()
{
    return {
        {"text", QString("plain"), QString("plain")},
        {"comma", QString("a, b,c"), QString("a, b,c")},
        {"blanks", QString("  both ends  "), QString("  both ends  ")},
        {"at", QString("@Invalid()"), QString("@Invalid()")},
        {"quotes", QString("say \"hi\" \\ back\\slash"), QString("say \"hi\" \\ back\\slash")},
        {"lines", QString("one\ntwo\r\tthree"), QString("one\ntwo\r\tthree")},
        {"control", QString::fromLatin1("\x01" "ab\x7f" "F"), QString::fromLatin1("\x01" "ab\x7f" "F")},
        {"utf8", QString::fromUtf8("Grüße, 日本"), QString::fromUtf8("Grüße, 日本")},
        {"empty", QString(""), QString("")},
        {"number", 42, QString("42")},
        {"flag", true, QString("true")},
        {"list", QStringList{"x, y", "", "@z"}, QStringList{"x, y", "", "@z"}},
        {"single", QStringList{"only, one"}, QString("only, one")},
        {"group/key", QString("in a group"), QString("in a group")},
        {"General/key", QString("a group called General"), QString("a group called General")},
        {"odd group %/k e=y;#", QString("escaped key"), QString("escaped key")},
        {"deep/er/still", QString("three levels"), QString("three levels")},
    };
}

TEST(PlatformState, WrittenValuesReadBackHereAndThroughQSettings)
{
    PhoneTree tree;
    QList<VexuPlatform::StateChange> changes;
    for (const Case& c : cases())
        changes.append({QString::fromUtf8(c.key), c.written});
    changes.append({QStringLiteral("none"), QStringList()});
    ASSERT_TRUE(VexuPlatform::setStates("mixed", changes));

    QSettings reader(VexuPlatform::stateFile("mixed"), QSettings::IniFormat);
    for (const Case& c : cases()) {
        const QString key = QString::fromUtf8(c.key);
        EXPECT_EQ(VexuPlatform::state("mixed", key), c.read) << c.key;
        EXPECT_EQ(reader.value(key), c.read) << c.key << " in " << PhoneTree::readFile(reader.fileName()).constData();
    }
    EXPECT_FALSE(VexuPlatform::hasState("mixed", "none")) << "an empty list is no value";
    EXPECT_FALSE(reader.contains("none"));

    // The same bytes as a new file (another inode): read from the file again.
    const QString file = VexuPlatform::stateFile("mixed");
    ASSERT_TRUE(PhoneTree::replaceWithCopy(file));
    for (const Case& c : cases())
        EXPECT_EQ(VexuPlatform::state("mixed", QString::fromUtf8(c.key)), c.read) << c.key << " parsed again";
}

TEST(PlatformState, FilesQSettingsWritesReadTheSame)
{
    PhoneTree tree;
    QDir().mkpath(tree.path("/etc"));
    {
        QSettings writer(VexuPlatform::stateFile("qt"), QSettings::IniFormat);
        for (const Case& c : cases())
            writer.setValue(QString::fromUtf8(c.key), c.written);
        writer.setValue("none", QStringList());
    }
    for (const Case& c : cases())
        EXPECT_EQ(VexuPlatform::state("qt", QString::fromUtf8(c.key)), c.read)
            << c.key << " in " << PhoneTree::readFile(VexuPlatform::stateFile("qt")).constData();
    EXPECT_FALSE(VexuPlatform::hasState("qt", "none"));
    // Written by hand: comments, blanks, a list without quotes.
    ASSERT_TRUE(PhoneTree::writeFile(VexuPlatform::stateFile("hand"),
                                     "; a comment\n[General]\n  profiles = Home, Office , Java Session \n"
                                     "\n[phone]\n1\\cert=QUJD\n1\\disabled=0\n"));
    EXPECT_EQ(VexuPlatform::state("hand", "profiles").toStringList(),
              (QStringList{"Home", "Office", "Java Session"}));
    EXPECT_EQ(VexuPlatform::state("hand", "phone/1/cert").toString(), QString("QUJD"));
    EXPECT_EQ(VexuPlatform::stateInt("hand", "phone/1/disabled", -1), 0);
}

// Lines at the edges of the plain forms the reader takes without its checked
// readers (quotes, blanks and commas around a text, escapes, a leading "@",
// keys with escapes, lines out of order): each reads as QSettings reads it.
TEST(PlatformState, LinesWrittenByHandReadAsQSettingsReadsThem)
{
    PhoneTree tree;
    const QString file = VexuPlatform::stateFile("edges");
    ASSERT_TRUE(PhoneTree::writeFile(file, "[General]\n"
                                           "zeta = \"quoted\"   \n"
                                           "beta=bare text  \t\n"
                                           "gamma=\"a, b\", c\n"
                                           "delta=\"@@at\"\n"
                                           "epsilon=@@bare\n"
                                           "eta=\"tab\\there\"\n"
                                           "iota=\"\"\n"
                                           "kappa=\"\" \n"
                                           "mu=\"a\" , \"b\" \n"
                                           "nu=\"a\"  b \n"
                                           "xi=x \"y\" \n"
                                           "lambda=caf\xc3\xa9\n"
                                           "\n[sect]\n"
                                           "b\\key=\"after\"\n"
                                           "a\\key=before\n"
                                           "k%20ey=\"escaped key\"\n"
                                           "caf%E9=\"escaped letter\"\n"
                                           "\n[%General]\n"
                                           "x=general group\n"
                                           "\n[last]\n"
                                           "empty=\"\""));
    QSettings reader(file, QSettings::IniFormat);
    const QStringList keys = reader.allKeys();
    ASSERT_EQ(keys.size(), 18) << keys.join(' ').toStdString();
    for (const QString& key : keys)
        EXPECT_EQ(VexuPlatform::state("edges", key), reader.value(key)) << key.toStdString();
    EXPECT_EQ(VexuPlatform::states("edges").size(), keys.size());
}

// A write copies the lines of the keys it leaves alone and spells the
// others: the file it leaves is byte for byte the one a single write of the
// same values makes, whether the lines came from this writer or by hand.
TEST(PlatformState, AWriteLeavesTheFileOneWholeWriteWouldMake)
{
    PhoneTree tree;
    QList<VexuPlatform::StateChange> all;
    for (const Case& c : cases())
        all.append({QString::fromUtf8(c.key), c.written});
    const QList<VexuPlatform::StateChange> changes = {
        {QStringLiteral("group/key"), QStringLiteral("changed")},
        {QStringLiteral("text"), QVariant()},
        {QStringLiteral("tex"), QStringLiteral("a new key where a removed one was")},
        {QStringLiteral("group/a new one"), 7},
        {QStringLiteral("group/zz"), QStringList{"x", "y"}},
        {QStringLiteral("another/k"), QStringLiteral("a new group")},
        {QStringLiteral("aaa"), QStringLiteral("a new key without a group")},
    };
    ASSERT_TRUE(VexuPlatform::setStates("whole", all + changes));
    const QByteArray expected = PhoneTree::readFile(VexuPlatform::stateFile("whole"));

    // Read back from a parsed file, so that the second write copies lines
    // whose values were never decoded; they read the same after it.
    ASSERT_TRUE(VexuPlatform::setStates("spliced", all));
    const QString spliced = VexuPlatform::stateFile("spliced");
    ASSERT_TRUE(PhoneTree::replaceWithCopy(spliced));
    ASSERT_TRUE(VexuPlatform::setStates("spliced", changes));
    EXPECT_EQ(PhoneTree::readFile(spliced), expected);
    EXPECT_EQ(VexuPlatform::states("spliced"), VexuPlatform::states("whole"));

    // The same values spelled by hand (no quotes, blanks, another order).
    ASSERT_TRUE(PhoneTree::writeFile(VexuPlatform::stateFile("byhand"),
                                     "[group]\nkey = in a group\n[General]\nnumber=42\n"));
    ASSERT_TRUE(VexuPlatform::setStates("byhand", {{QStringLiteral("flag"), true}}));
    ASSERT_TRUE(VexuPlatform::setStates("wholeToo", {{QStringLiteral("group/key"), QStringLiteral("in a group")},
                                                     {QStringLiteral("number"), 42},
                                                     {QStringLiteral("flag"), true}}));
    EXPECT_EQ(PhoneTree::readFile(VexuPlatform::stateFile("byhand")),
              PhoneTree::readFile(VexuPlatform::stateFile("wholeToo")));
}

// A store far larger than a page or two (its text and table are blocks of
// their own), read from its file and then grown by a write by more than the
// room kept for one: it reads and writes as a small one does.
TEST(PlatformState, AStoreOfManyKeysReadsAndWritesAsASmallOneDoes)
{
    PhoneTree tree;
    QList<VexuPlatform::StateChange> all;
    for (int n = 0; n < 20000; ++n)
        all.append({QString("app/%1/field%2").arg(n / 20, 5, 10, QChar('0')).arg(n % 20),
                    QString("a value of the store, %1").arg(n)});
    QList<VexuPlatform::StateChange> changes;
    for (int n = 0; n < 500; ++n)
        changes.append({QString("app/%1/added").arg(n * 2, 5, 10, QChar('0')), QString(40, QChar('a' + n % 26))});
    changes.append({QStringLiteral("app/00007/field3"), QVariant()});
    ASSERT_TRUE(VexuPlatform::setStates("manyWhole", all + changes));

    ASSERT_TRUE(VexuPlatform::setStates("many", all));
    const QString file = VexuPlatform::stateFile("many");
    ASSERT_GT(PhoneTree::readFile(file).size(), 512 * 1024);
    ASSERT_TRUE(PhoneTree::replaceWithCopy(file));
    EXPECT_EQ(VexuPlatform::state("many", "app/00999/field19"), QVariant(QString("a value of the store, 19999")));
    ASSERT_TRUE(VexuPlatform::setStates("many", changes));
    EXPECT_EQ(PhoneTree::readFile(file), PhoneTree::readFile(VexuPlatform::stateFile("manyWhole")));
    QSettings reader(file, QSettings::IniFormat);
    for (const char* key : {"app/00000/field0", "app/00998/added", "app/00500/field11", "app/00007/field3"})
        EXPECT_EQ(VexuPlatform::state("many", key), reader.value(key)) << key;
}

// Writes one after another in one process, the first of them changing most
// lines of a large store (more pieces than one writev takes, more lines
// spelled than are kept from the text read): after each, the file is what
// one whole write of the values makes, and the values read back.
TEST(PlatformState, WritesInARowLeaveTheFileOneWholeWriteWouldMake)
{
    PhoneTree tree;
    QMap<QString, QVariant> values;
    QList<VexuPlatform::StateChange> all;
    for (int n = 0; n < 3000; ++n) {
        const QString key = QString("app/%1/field%2").arg(n / 10, 4, 10, QChar('0')).arg(n % 10);
        values.insert(key, QString("value %1").arg(n));
        all.append({key, values.value(key)});
    }
    ASSERT_TRUE(VexuPlatform::setStates("row", all));
    ASSERT_TRUE(PhoneTree::replaceWithCopy(VexuPlatform::stateFile("row")));  // read back from its file

    QList<QList<VexuPlatform::StateChange>> writes(3);
    for (int n = 0; n < 3000; n += 2)
        writes[0].append({QString("app/%1/field%2").arg(n / 10, 4, 10, QChar('0')).arg(n % 10), n});
    writes[1] = {{QStringLiteral("app/0001/field3"), QStringLiteral("changed")},
                 {QStringLiteral("app/0002/field5"), QVariant()},
                 {QStringLiteral("app/0150/added"), QStringList{"a", "b"}},
                 {QStringLiteral("new/key"), QStringLiteral("a new section")},
                 {QStringLiteral("top"), QStringLiteral("a key without a group")}};
    writes[2] = {{QStringLiteral("app/0001/field3"), QStringLiteral("changed again")},
                 {QStringLiteral("app/0299/field9"), QStringLiteral("the last")},
                 {QStringLiteral("app/0150/added"), QVariant()}};
    for (int w = 0; w < writes.size(); ++w) {
        SCOPED_TRACE(w);
        ASSERT_TRUE(VexuPlatform::setStates("row", writes[w]));
        QList<VexuPlatform::StateChange> whole;
        for (const VexuPlatform::StateChange& change : writes[w]) {
            if (change.second.isValid())
                values.insert(change.first, change.second);
            else
                values.remove(change.first);
        }
        for (auto v = values.constBegin(); v != values.constEnd(); ++v)
            whole.append({v.key(), v.value()});
        const QString wholeComponent = QString("rowWhole%1").arg(w);
        ASSERT_TRUE(VexuPlatform::setStates(wholeComponent, whole));
        EXPECT_EQ(PhoneTree::readFile(VexuPlatform::stateFile("row")),
                  PhoneTree::readFile(VexuPlatform::stateFile(wholeComponent)));
        EXPECT_EQ(VexuPlatform::states("row"), VexuPlatform::states(wholeComponent));
    }
}

// Each key of a component's hand-written file reads as QSettings reads it,
// and a write of one more key leaves the file that one whole write of every
// value makes (the writer's spelling, not the hand's); the keys read.
qsizetype readsAndRespellsAsQSettings(const QString& component)
{
    const QString file = VexuPlatform::stateFile(component);
    QSettings reader(file, QSettings::IniFormat);
    QList<VexuPlatform::StateChange> all;
    for (const QString& key : reader.allKeys()) {
        EXPECT_EQ(VexuPlatform::state(component, key), reader.value(key)) << key.toStdString();
        all.append({key, reader.value(key)});
    }
    const qsizetype read = all.size();
    EXPECT_TRUE(VexuPlatform::setState(component, "zz", "new"));
    all.append({QStringLiteral("zz"), QStringLiteral("new")});
    EXPECT_TRUE(VexuPlatform::setStates(component + "Whole", all));
    EXPECT_EQ(PhoneTree::readFile(file), PhoneTree::readFile(VexuPlatform::stateFile(component + "Whole")));
    return read;
}

// Sections named as the writer names them (a key's components but its last)
// and otherwise, beside keys of several components under one section as a
// file of an earlier writer has them: each key reads as QSettings reads it,
// and a write spells the file anew.
TEST(PlatformState, SectionsOfEverySpellingReadAsQSettingsReadsThem)
{
    PhoneTree tree;
    ASSERT_TRUE(PhoneTree::writeFile(VexuPlatform::stateFile("sections"), "[General]\n"
                                                                          "top=\"1\"\n"
                                                                          "[app\\u1]\n"
                                                                          "name=\"one\"\n"
                                                                          "type=\"2\"\n"
                                                                          "[ app\\u2 ]\n"
                                                                          "name=\"two\"\n"
                                                                          "[app]\n"
                                                                          "u3\\name=\"three\"\n"
                                                                          "u1\\size=\"9\"\n"
                                                                          "[GENERAL]\n"
                                                                          "low=\"2\"\n"
                                                                          "[%General]\n"
                                                                          "key=\"group\"\n"
                                                                          "[app%5Cu4]\n"
                                                                          "name=\"four\"\n"
                                                                          "[a\\b\\c]\n"
                                                                          "d=\"deep\"\n"
                                                                          "[app\\u1]\n"
                                                                          "aniIcon=\"\"\n"));
    EXPECT_EQ(readsAndRespellsAsQSettings("sections"), 11);
    EXPECT_EQ(VexuPlatform::state("sections", "app/u1/size"), QVariant(QString("9")));
    EXPECT_EQ(VexuPlatform::state("sections", "a/b/c/d"), QVariant(QString("deep")));

    // A section's spelling is kept from one write to the next: a later write
    // spells the same file, and one after the file changed under other
    // sections spells those.
    const QString file = VexuPlatform::stateFile("sections");
    const auto readBack = [&file] {
        QSettings reader(file, QSettings::IniFormat);
        QStringList lines;
        for (const QString& key : reader.allKeys())
            lines << key + "=" + reader.value(key).toString();
        return lines;
    };
    QStringList before = readBack();
    ASSERT_TRUE(VexuPlatform::setState("sections", "zz", "again"));
    before.replaceInStrings("zz=new", "zz=again");
    EXPECT_EQ(readBack(), before);
    QByteArray other;
    QStringList expected;
    for (int n = 1; n <= 9; ++n) {
        other += "[b\\x" + QByteArray::number(n) + "]\nname=\"" + QByteArray::number(n) + "\"\n";
        expected << QString("b/x%1/name=%1").arg(n);
    }
    ASSERT_TRUE(PhoneTree::writeFile(file + ".new", other));
    ASSERT_EQ(::rename(QFile::encodeName(file + ".new").constData(), QFile::encodeName(file).constData()), 0);
    ASSERT_TRUE(VexuPlatform::setState("sections", "b/x10/name", "10"));
    expected.insert(1, "b/x10/name=10");
    EXPECT_EQ(readBack(), expected);
}

// Headers of the writer's own spelling in arrangements the writer does not
// make: a section headed twice, one after the other; a header without the
// blank line before it; a section's first line out of order. A write copies
// such a header only where one whole write has it too.
TEST(PlatformState, OwnHeadersInAnyArrangementAreWrittenAsOneWholeWriteHasThem)
{
    PhoneTree tree;
    ASSERT_TRUE(PhoneTree::writeFile(VexuPlatform::stateFile("headers"), "[a]\n"
                                                                         "x=\"1\"\n"
                                                                         "\n"
                                                                         "[a]\n"
                                                                         "y=\"2\"\n"
                                                                         "\n"
                                                                         "[b]\n"
                                                                         "z=\"3\"\n"
                                                                         "[c]\n"
                                                                         "w=\"4\"\n"
                                                                         "\n"
                                                                         "[d]\n"
                                                                         "v=\"5\"\n"
                                                                         "u=\"6\"\n"
                                                                         "\n"
                                                                         "[e\\f]\n"
                                                                         "t=\"7\"\n"));
    EXPECT_EQ(readsAndRespellsAsQSettings("headers"), 7);
}

// A byte that the writer would escape, written bare by hand at each place of
// a long text (the reader takes such texts several bytes at a time): the
// value reads as QSettings reads it, and a write spells the line as the
// writer does instead of copying it.
TEST(PlatformState, ABareByteToEscapeIsSeenAtEveryPlaceOfALongText)
{
    PhoneTree tree;
    const QString file = VexuPlatform::stateFile("bare");
    const QByteArray text = "abcdefghijklmnopqrstuvwxyz ~0123456";  // past two runs of sixteen
    const struct {
        const char* name;
        QByteArray byte;
    } bytes[] = {{"control", "\x01"},   {"unitseparator", "\x1f"}, {"delete", "\x7f"},
                 {"backslash", "\\\\"}, {"utf8", "\xc3\xa9"}};
    QByteArray lines = "[General]\n";
    for (const auto& b : bytes) {
        for (int at = 0; at <= text.size(); ++at) {
            QByteArray value = text;
            value.insert(at, b.byte);
            lines += QByteArray(b.name) + "_" + QByteArray::number(at).rightJustified(2, '0') + "=\"" + value + "\"\n";
        }
    }
    ASSERT_TRUE(PhoneTree::writeFile(file, lines));
    EXPECT_EQ(readsAndRespellsAsQSettings("bare"), 5 * (text.size() + 1));
}

// A key byte the writer does not leave as it is (an escape, a byte just
// outside each range of letters and digits, one above ASCII), at every place
// inside a long key: read as QSettings reads it, and spelled anew by a write.
TEST(PlatformState, AKeyByteOutsideTheWritersSpellingIsSeenAtEveryPlaceOfALongKey)
{
    PhoneTree tree;
    const QString file = VexuPlatform::stateFile("keybytes");
    const QByteArray key = "k0123456789abcdefghijklmnopqrstuvwxyzBCDEFG";  // no "A": "%41" is one
    const QByteArray bytes[] = {"%41", "/", ":", "@", "[", "`", "{", "^", " ", "\xc3\xa9"};
    QByteArray lines = "[General]\n";
    int count = 0;
    for (const QByteArray& b : bytes) {
        for (int at = 1; at < key.size(); ++at) {
            QByteArray spelled = key;
            spelled.insert(at, b);
            lines += spelled + "=\"v" + QByteArray::number(count++) + "\"\n";
        }
    }
    ASSERT_TRUE(PhoneTree::writeFile(file, lines));
    EXPECT_EQ(readsAndRespellsAsQSettings("keybytes"), count);
}

// Keys whose order turns on "/" against the characters around it ("-",
// ".", "0"; the file spells "/" as "\\"), in no order in the file and one of
// them twice: each is found, a range gives its keys in order, and a write
// leaves the file one whole write of the same values makes.
TEST(PlatformState, KeysAreFoundAndRangedInTheOrderOfTheirText)
{
    PhoneTree tree;
    const QString file = VexuPlatform::stateFile("order");
    ASSERT_TRUE(PhoneTree::writeFile(file, "[a]\n"
                                           "b0=\"6\"\n"
                                           "b\\c=\"3\"\n"
                                           "b.c=\"5\"\n"
                                           "b-c=\"4\"\n"
                                           "b\\c\\d=\"first\"\n"
                                           "[General]\n"
                                           "a.b=\"1\"\n"
                                           "a-b=\"2\"\n"
                                           "[a]\n"
                                           "b\\c\\d=\"later\"\n"));
    QSettings reader(file, QSettings::IniFormat);
    ASSERT_EQ(reader.allKeys().size(), 7);
    for (const QString& key : reader.allKeys())
        EXPECT_EQ(VexuPlatform::state("order", key), reader.value(key)) << key.toStdString();

    const struct {
        const char* prefix;
        QStringList names;
        QStringList keys;
    } ranges[] = {
        {"a/b", {}, {"a/b-c", "a/b.c", "a/b/c", "a/b/c/d", "a/b0"}},
        {"a/b/", {}, {"a/b/c", "a/b/c/d"}},
        {"a/", {"c", "d"}, {"a/b/c", "a/b/c/d"}},
        {"a", {"a.b", "b0"}, {"a.b", "a/b0"}},
        {"a/b0/", {}, {}},
    };
    for (const auto& r : ranges) {
        QStringList keys;
        for (const VexuPlatform::StateChange& field : VexuPlatform::stateRange("order", r.prefix, r.names))
            keys << field.first;
        EXPECT_EQ(keys, r.keys) << r.prefix;
    }

    ASSERT_TRUE(VexuPlatform::setState("order", "a/b/c", "changed"));
    QList<VexuPlatform::StateChange> all;
    for (const QString& key : reader.allKeys())
        all.append({key, reader.value(key)});
    all.append({QStringLiteral("a/b/c"), QStringLiteral("changed")});
    ASSERT_TRUE(VexuPlatform::setStates("orderWhole", all));
    EXPECT_EQ(PhoneTree::readFile(file), PhoneTree::readFile(VexuPlatform::stateFile("orderWhole")));
    EXPECT_EQ(VexuPlatform::state("order", "a/b/c/d").toString(), QString("later"));
}

// The numbers of a range's named fields, as a stand-in's index takes them:
// each what its text in the range reads as, whatever the line's spelling.
TEST(PlatformState, TheNumbersOfARangeReadAsItsTextsDo)
{
    PhoneTree tree;
    ASSERT_TRUE(PhoneTree::writeFile(VexuPlatform::stateFile("numbers"), "[app]\n"
                                                                        "u1\\type=\"2\"\n"
                                                                        "u1\\javaID=\" 0x1f \"\n"
                                                                        "u1\\subtype=\"9\"\n"
                                                                        "u1\\name=\"x\"\n"
                                                                        "u2\\type=3\n"
                                                                        "u2\\javaID=\"seven\"\n"
                                                                        "u3\\type=\"1\", \"2\"\n"
                                                                        "u3\\javaID=\"\"\n"
                                                                        "u%41\\type=\"4\"\n"
                                                                        "a\\b\\type=\"5\"\n"
                                                                        "type=\"6\"\n"
                                                                        "[app\\x]\n"
                                                                        "type=\"8\"\n"
                                                                        "[app\\u5]\n"
                                                                        "javaID=\"2147483648\"\n"
                                                                        "type=\"010\"\n"
                                                                        "[app\\u6]\n"
                                                                        "javaID=\"123456789\"\n"
                                                                        "type=\"-5\"\n"
                                                                        "[other]\n"
                                                                        "u9\\type=\"9\"\n"));
    const QStringList names{QStringLiteral("type"), QStringLiteral("javaID")};
    // Visited first, while no text has been decoded.
    QStringList visited;
    VexuPlatform::visitStateNumbers("numbers", "app/", names, [&](QStringView middle, int name, int number, bool ok) {
        visited << QString("%1 %2 %3 %4").arg(middle.toString(), names.at(name)).arg(number).arg(ok);
    });
    QStringList expected;
    for (const VexuPlatform::StateChange& field : VexuPlatform::stateRange("numbers", "app/", names)) {
        const qsizetype slash = field.first.lastIndexOf(QLatin1Char('/'));
        if (slash < 4)
            continue;
        bool ok = false;
        const int number = field.second.toString().trimmed().toInt(&ok, 0);
        expected << QString("%1 %2 %3 %4")
                        .arg(field.first.mid(4, slash - 4), field.first.mid(slash + 1))
                        .arg(number)
                        .arg(ok);
    }
    EXPECT_EQ(visited, expected);
    EXPECT_EQ(visited, QStringList({"a/b type 5 1", "u1 javaID 31 1", "u1 type 2 1", "u2 javaID 0 0", "u2 type 3 1",
                                    "u3 javaID 0 0", "u3 type 0 0", "u5 javaID 0 0", "u5 type 8 1",
                                    "u6 javaID 123456789 1", "u6 type -5 1", "uA type 4 1", "x type 8 1"}));
}

TEST(PlatformState, FilesWrittenByOthersAreSeenAtTheNextCall)
{
    PhoneTree tree;
    const QString file = VexuPlatform::stateFile("other");
    ASSERT_TRUE(VexuPlatform::setState("other", "kept", 1));
    EXPECT_EQ(VexuPlatform::stateInt("other", "kept", 0), 1);

    // In place, as a shell's printf does: the same inode, a new size.
    ASSERT_TRUE(PhoneTree::writeFile(file, "[General]\nkept=2\nlist=a, b\n"));
    EXPECT_EQ(VexuPlatform::stateInt("other", "kept", 0), 2);
    EXPECT_EQ(VexuPlatform::state("other", "list").toStringList(), (QStringList{"a", "b"}));

    // Through QSettings, as another program writes it.
    {
        QSettings writer(file, QSettings::IniFormat);
        writer.setValue("kept", 3);
        writer.setValue("group/x", "y");
    }
    EXPECT_EQ(VexuPlatform::stateInt("other", "kept", 0), 3);
    EXPECT_EQ(VexuPlatform::state("other", "group/x").toString(), QString("y"));

    // A write here keeps what the other writer left.
    ASSERT_TRUE(VexuPlatform::setState("other", "mine", "z"));
    QSettings reader(file, QSettings::IniFormat);
    EXPECT_EQ(reader.value("kept").toString(), QString("3"));
    EXPECT_EQ(reader.value("group/x").toString(), QString("y"));

    QFile::remove(file);
    EXPECT_FALSE(VexuPlatform::hasState("other", "kept")) << "a removed file holds nothing";
}

TEST(PlatformState, AWriteReplacesTheFileAndNeverFollowsALink)
{
    PhoneTree tree;
    const QString file = VexuPlatform::stateFile("linked");
    const QString victim = tree.path("/victim.txt");
    ASSERT_TRUE(PhoneTree::writeFile(victim, "untouched"));
    QDir().mkpath(QFileInfo(file).absolutePath());
    ASSERT_TRUE(QFile::link(victim, file));

    ASSERT_TRUE(VexuPlatform::setState("linked", "key", "value"));
    EXPECT_EQ(PhoneTree::readFile(victim), QByteArray("untouched"));
    EXPECT_FALSE(QFileInfo(file).isSymLink());
    EXPECT_EQ(VexuPlatform::state("linked", "key").toString(), QString("value"));

    // The file keeps its mode, within 0664; nothing is left beside it.
    ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0640), 0);
    ASSERT_TRUE(VexuPlatform::setState("linked", "key", "again"));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0666), 0);
    ASSERT_TRUE(VexuPlatform::setState("linked", "key", "once more"));
    ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0664u);
    EXPECT_EQ(QDir(QFileInfo(file).absolutePath()).entryList(QDir::Files | QDir::Hidden),
              QStringList{"linked.ini"});
}

// Durable writes overwrite a spare beside the file and exchange the two:
// the file takes no new blocks, and only two files are ever its.
TEST(PlatformState, DurableWritesTakeTurnsWithTheirSpare)
{
    PhoneTree tree;
    const QString file = VexuPlatform::stateFile("durable");
    const QString spare = file + ".spare";
    std::set<ino_t> inodes;
    for (int n = 0; n < 4; ++n) {
        ASSERT_TRUE(VexuPlatform::setStates("durable", {{QStringLiteral("key"), QString(n * 50, QChar('v'))},
                                                        {QString("k%1").arg(n), n}},
                                            VexuPlatform::StateSync::Durable));
        ASSERT_TRUE(VexuPlatform::setStates("durableWhole", {{QStringLiteral("key"), QString(n * 50, QChar('v'))},
                                                             {QString("k%1").arg(n), n}}));
        struct stat st {};
        ASSERT_EQ(::lstat(QFile::encodeName(file).constData(), &st), 0);
        inodes.insert(st.st_ino);
    }
    EXPECT_EQ(inodes.size(), 2u);
    const QSettings reader(file, QSettings::IniFormat);
    for (int n = 0; n < 4; ++n)
        EXPECT_EQ(reader.value(QString("k%1").arg(n)).toInt(), n);
    EXPECT_EQ(VexuPlatform::states("durable"), VexuPlatform::states("durableWhole"));
    EXPECT_EQ(QDir(QFileInfo(file).absolutePath()).entryList({"durable.ini*"}, QDir::Files | QDir::Hidden),
              (QStringList{"durable.ini", "durable.ini.spare"}));
    EXPECT_TRUE(QFileInfo(spare).isFile());
}

// A spare that is not the writer's plain file of one link, or that someone
// holds, is left as it is: the write takes a new file, and what the spare
// names or holds is untouched.
TEST(PlatformState, ASpareThatCannotBeOverwrittenIsLeftAlone)
{
    enum Kind { Symlink, HardLink, Directory, Held };
    for (const Kind kind : {Symlink, HardLink, Directory, Held}) {
        SCOPED_TRACE(kind);
        PhoneTree tree;
        const QString file = VexuPlatform::stateFile("guarded");
        const QString spare = file + ".spare";
        const QString victim = tree.path("/victim.txt");
        ASSERT_TRUE(PhoneTree::writeFile(victim, "untouched"));
        ASSERT_TRUE(VexuPlatform::setStates("guarded", {{QStringLiteral("key"), 1}}, VexuPlatform::StateSync::Durable));
        ASSERT_TRUE(QFile::remove(spare) || !QFileInfo::exists(spare));
        int held = -1;
        switch (kind) {
        case Symlink:
            ASSERT_TRUE(QFile::link(victim, spare));
            break;
        case HardLink:
            ASSERT_EQ(::link(QFile::encodeName(victim).constData(), QFile::encodeName(spare).constData()), 0);
            break;
        case Directory:
            ASSERT_TRUE(QDir().mkpath(spare + "/x"));
            break;
        case Held:
            ASSERT_TRUE(PhoneTree::writeFile(spare, "untouched"));
            held = ::open(QFile::encodeName(spare).constData(), O_RDONLY);
            ASSERT_GE(held, 0);
            ASSERT_EQ(::flock(held, LOCK_SH), 0);
            break;
        }
        EXPECT_TRUE(VexuPlatform::setStates("guarded", {{QStringLiteral("key"), 2}}, VexuPlatform::StateSync::Durable));
        EXPECT_EQ(QSettings(file, QSettings::IniFormat).value("key").toInt(), 2);
        EXPECT_EQ(PhoneTree::readFile(victim), QByteArray("untouched"));
        if (held >= 0) {
            char bytes[16] = {};
            EXPECT_EQ(::pread(held, bytes, sizeof bytes, 0), 9);
            EXPECT_EQ(QByteArray(bytes), QByteArray("untouched"));
            ::close(held);
        }
    }
}

TEST(PlatformState, AFailedWriteIsReportedAndChangesNothing)
{
    PhoneTree tree;
    ASSERT_TRUE(VexuPlatform::setState("broken", "before", "kept"));
    const QString file = VexuPlatform::stateFile("broken");
    // A directory where the file is: the replacement cannot be renamed into place.
    ASSERT_TRUE(QFile::remove(file));
    ASSERT_TRUE(QDir().mkpath(file));

    char* text = nullptr;
    size_t size = 0;
    FILE* log = open_memstream(&text, &size);
    ASSERT_NE(log, nullptr);
    FILE* saved = libaplog_to_module_ptr;
    libaplog_to_module_ptr = log;
    const bool written = VexuPlatform::setStates("broken", {{QStringLiteral("after"), 1}},
                                                 VexuPlatform::StateSync::Durable);
    libaplog_to_module_ptr = saved;
    std::fclose(log);
    const QString logged = QString::fromUtf8(text, static_cast<qsizetype>(size));
    std::free(text);

    EXPECT_FALSE(written);
    EXPECT_TRUE(logged.contains("cannot write state file " + file)) << logged.toStdString();
    EXPECT_FALSE(VexuPlatform::hasState("broken", "after"));
    EXPECT_EQ(QDir(QFileInfo(file).absolutePath()).entryList(QDir::Files | QDir::Hidden), QStringList())
        << "no new file left beside it";
}

}  // namespace
