// The custom G-code block language: cutting a block text into tokens,
// compiling each token into an entry, and compiling a flavour's block set.

#include "CoreGui/laser/gcode/gcodesettings.h"

#include <QCoreApplication>

namespace {

// CR and LF each count as a break, so "\r\n" makes two break tokens; compileBlock counts such a
// pair as one line.
bool isBreak(QChar c) { return c == QLatin1Char('\n') || c == QLatin1Char('\r'); }
bool isBlank(QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); }
bool isAsciiLetter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z');
}
bool isNameChar(QChar c)
{
    const char16_t u = c.unicode();
    return u == '_' || (u >= 'a' && u <= 'z');
}

int hexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

QString tr(const char *text) { return QCoreApplication::translate("GCodeSettings", text); }

// text must hold both %1 and %2: the first arg call fills in the line, the second the column.
QString at(const char *text, int line, int column)
{
    return tr(text).arg(line).arg(column);
}

} // namespace

// Splits text so that a break and the blanks after it form a piece of their own: "G0\n  X1" gives
// "G0", "\n  " and "X1". No character is lost. With joinFirst the first piece is glued to the last
// entry of lines instead of starting a new one; an empty text changes nothing.
QStringList appendTemplateText(QStringList lines, const QString &text, bool joinFirst)
{
    if (text.isEmpty())
        return lines;
    QStringList pieces;
    QString cur;
    bool inBreak = false;
    for (const QChar c : text) {
        if (isBreak(c)) {
            if (!cur.isEmpty())
                pieces << cur;
            cur = c;
            inBreak = true;
        } else if (inBreak && isBlank(c)) {
            cur += c;
        } else {
            if (inBreak) {
                pieces << cur;
                cur.clear();
                inBreak = false;
            }
            cur += c;
        }
    }
    if (!cur.isEmpty())
        pieces << cur;
    const QString first = pieces.size() == 1 ? text : pieces.value(0);
    if (joinFirst && !lines.isEmpty())
        lines.last() += first;
    else
        lines << first;
    for (int i = 1; i < pieces.size(); ++i)
        lines << pieces[i];
    return lines;
}

// Walks the text once, gathering cur and pushing it when a character opens a new token. The tokens
// joined in order give back the text exactly, which compileBlock needs to turn token sizes into
// offsets. Outside groups and comments a letter starts a token, while digits, signs and blanks
// stay with it: "G1 X10" becomes "G1 " and "X10".
QStringList GCodeSettings::tokenize(const QString &text) const
{
    QStringList tokens;
    QString cur;
    QChar group; // the open group's opener; null when none
    bool comment = false;
    bool escape = false;
    int digits = 0;
    bool join = false;
    auto push = [&](bool withJoin) { tokens = appendTemplateText(tokens, cur, withJoin); };
    // With a start character but no end character, a comment runs to the end of its line.
    const bool lineComment = commentEnd.isNull() && !commentStart.isNull();

    for (const QChar c : text) {
        // An escape takes its characters before the other rules apply, since hex digits such as A
        // or F would otherwise start a token. "\x1B" fills cur to four characters; the next
        // character pushes it and then falls through to the normal handling. A backslash without x
        // is pushed alone.
        if (escape) {
            if (cur.size() == 1 && c == QLatin1Char('x')) {
                cur += c;
                digits = 2;
                continue;
            }
            if (digits == 0) {
                push(false);
                cur.clear();
                escape = false;
            } else {
                cur += c;
                --digits;
                continue;
            }
        }
        if (comment) {
            // The break that ends the comment goes into cur too; appendTemplateText cuts it off
            // into its own token.
            cur += c;
            if (isBreak(c))
                comment = false;
        } else if (c == QLatin1Char(';') || (lineComment && c == commentStart)) {
            push(join);
            cur = c;
            join = false;
            comment = true;
        } else if (!group.isNull()) {
            cur += c;
        } else if (openingChars.contains(c)) {
            group = c;
            push(join);
            cur = c;
            // join makes a variable stick to the token before it: the S of "S{power}" is pushed
            // when the brace opens, and "{power}" is appended to it on closing.
            join = c == QLatin1Char('{');
        } else if (c == QLatin1Char('(') || c == QLatin1Char('[') || c == QLatin1Char('\\') ||
                   isAsciiLetter(c)) {
            push(join);
            join = false;
            cur = c;
            if (c == QLatin1Char('\\')) {
                escape = true;
                digits = 0;
            }
        } else {
            cur += c;
        }
        // An opener that is also its own closer must not end the group it has just opened, hence
        // the test for a cur of one character.
        if (!group.isNull() && c == bracketPairs.value(group) &&
            !(bracketPairs.value(group) == group && cur.size() == 1)) {
            group = QChar();
            push(join);
            join = false;
            cur.clear();
        }
    }
    // An unclosed variable or a short hex code is pushed as it stands, and compileToken reports
    // it.
    if (!cur.isEmpty())
        push(join);
    return tokens;
}

// The first character decides the kind: comment, break, hex byte, mode directive, or else a word
// scanned character by character. offset and lineStart are positions in the whole block text and
// serve only the columns in messages. Failure shows in error, not in the returned entry, so the
// caller has to test error.
GCodeBlockEntry GCodeSettings::compileToken(const QString &token, int offset, int &line,
                                            QString &error, int lineStart) const
{
    GCodeBlockEntry e;
    error.clear();
    if (token.isEmpty())
        return e;
    const QChar first = token.at(0);
    const int tokenColumn = offset - lineStart + 1;
    // Comments are settled first, so brackets and braces inside them are not parsed as commands or
    // variables.
    if (first == QLatin1Char(';') || first == QLatin1Char('(') ||
        (!commentStart.isNull() && first == commentStart)) {
        e.isComment = true;
        e.text = token;
        return e;
    }
    if (isBreak(first)) {
        e.isLineBreak = true;
        e.text = token;
        return e;
    }
    if (token.startsWith(QLatin1String("\\x"))) {
        // The tokenizer takes the two characters after "\x" unchecked, so one may be a blank: "\x4
        // " trims to three characters and counts as malformed.
        const QString t = token.trimmed();
        if (t.size() != 4) {
            error = at("Malformed hex code entry @ Line %1, Column %2", line + 1, tokenColumn);
            return {};
        }
        const int hi = hexDigit(t.at(2));
        const int lo = hexDigit(t.at(3));
        if (hi < 0 || lo < 0) {
            error = at("Invalid hex value @ Line %1, Column %2", line + 1, tokenColumn);
            return {};
        }
        // "\x1B" gives 1 * 16 + 11 = 27. rawByte makes compileBlock store it as one Latin-1 byte;
        // in UTF-8, values from 128 up would take two.
        e.text = QChar(hi * 16 + lo);
        e.rawByte = true;
        return e;
    }
    if (first == QLatin1Char('|')) {
        const int close = token.indexOf(QLatin1Char('|'), 1);
        const QString name = close < 0 ? QString() : token.mid(1, close - 1);
        static const QStringList names = {QStringLiteral("REL"), QStringLiteral("ABS"),
                                          QStringLiteral("RESTORE")};
        // The position in names is the directive number render tests: 0, 1 or 2. The match is
        // case-sensitive, and a missing closing bar leaves the name empty, which fails here as
        // well.
        const int d = names.indexOf(name);
        if (d < 0) {
            error = at("Invalid mode specified @ Line %1, Column %2", line + 1, tokenColumn);
            return {};
        }
        e.isDirective = true;
        e.directive = d;
        e.text = token.left(1) + QStringLiteral("%1") + token.mid(close);
        return e;
    }

    bool commandOpen = false;
    bool variableOpen = false;
    QChar command;
    QString name;
    QString text;
    // Brackets are dropped from text while braces and the name stay in for the replacement below:
    // "[S]{power}" leaves "S{power}" with hasCommand set.
    for (int i = 0; i < token.size(); ++i) {
        const QChar c = token.at(i);
        const int column = offset + i - lineStart + 1;
        if (c == QLatin1Char('\n'))
            ++line;
        if (c == QLatin1Char('[') || c == QLatin1Char('{')) {
            if (commandOpen) {
                error = at("Failed to close optional command @ Line %1, Column %2", line + 1,
                           column);
                return {};
            }
            if (variableOpen) {
                error = at("Failed to close variable @ Line %1, Column %2", line + 1, column);
                return {};
            }
            if (c == QLatin1Char('[')) {
                commandOpen = true;
                e.hasCommand = true;
            } else {
                variableOpen = true;
                text += c;
            }
        } else if (commandOpen) {
            if (c == QLatin1Char(']')) {
                commandOpen = false;
            } else if (!isAsciiLetter(c)) {
                error = at("Invalid command character @ Line %1, Column %2", line + 1, column);
                return {};
            } else if (!command.isNull()) {
                error = at("Commands may only be 1 character @ Line %1, Column %2", line + 1,
                           column);
                return {};
            } else {
                command = c;
                text += c;
            }
        } else if (variableOpen) {
            if (c == QLatin1Char('}')) {
                variableOpen = false;
                text += c;
            } else if (isNameChar(c)) {
                name += c;
                text += c;
            } else if (c == QLatin1Char('*') && name.isEmpty()) {
                // The star counts only before the name and is not copied, so "{*power}" becomes
                // "{power}" in text and the replacement still finds it.
                e.gatesLine = true;
            } else {
                error = at("Invalid variable character @ Line %1, Column %2", line + 1, column);
                return {};
            }
        } else {
            text += c;
        }
    }
    // Checked before the open brackets, so an unfinished name that matches no variable is reported
    // as unknown, not as unclosed.
    if (!name.isEmpty() && !variableSlots.contains(name)) {
        error = tr("Unknown variable provided: {%1}\nPlease see the documentation for valid "
                   "variables.")
                    .arg(name);
        return {};
    }
    if (commandOpen) {
        error = tr("Failed to escape command: %1\nMust be end with a ]").arg(command);
        return {};
    }
    if (variableOpen) {
        error = tr("Failed to escape variable: %1\nMust be end with a }").arg(name);
        return {};
    }
    e.hasVariable = !name.isEmpty();
    e.variableName = name;
    e.slot = e.hasVariable ? variableSlots.value(name) : 16;
    // "S{power}" becomes "S%1". Only words with neither variable nor brackets are looked up as
    // modal words. Trimming and upper-casing serve the lookup alone; the text written out keeps
    // its case and blanks.
    if (e.hasVariable)
        text.replace(QLatin1Char('{') + name + QLatin1Char('}'), QStringLiteral("%1"));
    else if (!e.hasCommand)
        e.modalCode = modalWords.value(text.trimmed().toUpper(), 0);
    e.text = text;
    return e;
}

// Works in passes: tokens to entries, then line indexes and directives, then the output bytes. The
// first error ends the work and returns a block with compiled false, which render refuses.
GCodeBlockList GCodeSettings::compileBlock(const QString &text) const
{
    GCodeBlockList block;
    block.sourceText = text;
    const QStringList tokens = tokenize(text);
    int offset = 0;
    int line = 0;
    int lineStart = 0;
    for (int i = 0; i < tokens.size(); ++i) {
        const QString &token = tokens[i];
        QString error;
        GCodeBlockEntry e = compileToken(token, offset, line, error, lineStart);
        if (!error.isEmpty()) {
            block.error = error;
            block.compiled = false;
            return block;
        }
        // One line per line feed, or per carriage return not followed by one.
        if (e.isLineBreak &&
            (token.at(0) == QLatin1Char('\n') ||
             !(i + 1 < tokens.size() && tokens[i + 1].startsWith(QLatin1Char('\n'))))) {
            ++line;
            // Columns restart after the break character, not after the blanks in its token: in
            // "G0\n  X1" lineStart is 3, X sits at offset 5, and its column is 5 - 3 + 1 = 3.
            lineStart = offset + 1;
        }
        block.entries << e;
        offset += int(token.size());
    }
    int index = 0;
    bool relOrAbs = false;
    bool restore = false;
    for (GCodeBlockEntry &e : block.entries) {
        // A break belongs to the line it ends. The index groups entries for render and is not the
        // line number of the messages: here CR and LF both advance it.
        e.lineIndex = index;
        if (e.isLineBreak)
            ++index;
        if (e.isDirective) {
            relOrAbs = relOrAbs || e.directive != 2;
            restore = restore || e.directive == 2;
        }
    }
    // A block that uses REL or ABS but has no RESTORE gets one appended.
    if (relOrAbs && !restore) {
        GCodeBlockEntry r;
        r.isDirective = true;
        r.directive = 2;
        r.text = QStringLiteral("\n%1\n");
        block.entries << r;
    }
    // Text becomes bytes once, here, so render can append them directly. "S%1" splits into "S" and
    // an empty piece, and the value goes between the two.
    for (GCodeBlockEntry &e : block.entries) {
        block.hasGates = block.hasGates || (e.gatesLine && e.hasVariable);
        if (e.rawByte)
            e.pieces = {e.text.toLatin1()};
        else if (e.hasVariable)
            for (const QString &part : e.text.split(QStringLiteral("%1")))
                e.pieces << part.toUtf8();
        else
            e.pieces = {e.text.toUtf8()};
    }
    block.compiled = true;
    return block;
}

// defaults decides which keys exist. A user text replaces the default for its key, even when
// empty, and user keys that defaults lacks are ignored. A text that fails is still inserted with
// its error, and the default is not tried in its place; blocksValid then turns false, but the
// other blocks are still compiled.
void GCodeSettings::setBlocks(const QMap<QString, QString> &defaults,
                              const QMap<QString, QString> &user)
{
    blocks.clear();
    blockErrors.clear();
    blocksValid = true;
    ++blocksGeneration;
    for (auto it = defaults.cbegin(); it != defaults.cend(); ++it) {
        const QString text = user.contains(it.key()) ? user.value(it.key()) : it.value();
        GCodeBlockList b = compileBlock(text);
        if (b.compiled) {
            b.effectiveText = text;
        } else {
            blocksValid = false;
            blockErrors.insert(it.key(), b.error);
        }
        blocks.insert(it.key(), b);
    }
}
