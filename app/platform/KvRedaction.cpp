#include "platform/KvRedaction.h"

#include <QRegularExpression>

namespace {

// Word parts that mark a secret wherever they appear in a key name.
const QRegularExpression &secretName()
{
    static const QRegularExpression re(
        QStringLiteral(
            "token|passw|pwd|secret|api[_-]?key|apikey|authori[sz]ation|credential|private[_-]?key|archive[_-]?key"),
        QRegularExpression::CaseInsensitiveOption);
    return re;
}

// A secret-looking key followed by ":" or "=" and its value, quoted or bare.
const QRegularExpression &secretPair()
{
    static const QRegularExpression re(
        QStringLiteral(
            R"re(((?<![A-Za-z0-9_\-])(?:[A-Za-z0-9_\-]*(?:token|passw|pwd|secret|api[_-]?key|apikey|authori[sz]ation|credential)[A-Za-z0-9_\-]*|tk)"?\s*[:=]\s*)("[^"]*"|'[^']*'|Bearer\s+[^\s&,;}\]"]+|[^\s&,;}\]"]+))re"),
        QRegularExpression::CaseInsensitiveOption);
    return re;
}

} // namespace

bool KvRedaction::looksSecret(const QString &key)
{
    // "tk" carries the access token in the lab's login links.
    return secretName().match(key).hasMatch() || key.compare(QLatin1String("tk"), Qt::CaseInsensitive) == 0;
}

QString KvRedaction::valueFor(const QString &key, const QString &value)
{
    if (looksSecret(key))
        return placeholder;
    return scrub(value);
}

QString KvRedaction::scrub(const QString &text)
{
    QString out;
    out.reserve(text.size());
    qsizetype last = 0;
    auto it = secretPair().globalMatch(text);
    while (it.hasNext()) {
        const auto m = it.next();
        out += QStringView(text).mid(last, m.capturedStart(2) - last);
        const QString value = m.captured(2);
        const bool quoted = value.startsWith(u'"') || value.startsWith(u'\'');
        out += quoted ? value.front() + placeholder + value.front() : placeholder;
        last = m.capturedEnd(2);
    }
    out += QStringView(text).mid(last);
    return out;
}
