#pragma once

// What the rules over the sources of app/ share: where app/ is, which files
// are sources, and the globs their tables are written in.

#include <QDir>
#include <QString>
#include <QStringList>
#include <QStringView>

// `*` matches any run of characters, slashes included.
inline bool archGlobMatch(QStringView pattern, QStringView text)
{
    if (pattern.isEmpty())
        return text.isEmpty();
    if (pattern.front() == u'*') {
        for (qsizetype i = 0; i <= text.size(); ++i)
            if (archGlobMatch(pattern.mid(1), text.mid(i)))
                return true;
        return false;
    }
    return !text.isEmpty() && pattern.front() == text.front() && archGlobMatch(pattern.mid(1), text.mid(1));
}

inline QString archAppRoot()
{
    return QDir::cleanPath(QStringLiteral(KV_TEST_FIXTURES) + QStringLiteral("/../../app"));
}

// Every source and header kind a compiler takes, so that no file escapes
// a rule by its extension.
inline const QStringList &archSourceFilters()
{
    static const QStringList filters = {
        QStringLiteral("*.h"),   QStringLiteral("*.hh"),  QStringLiteral("*.hpp"), QStringLiteral("*.hxx"),
        QStringLiteral("*.h++"), QStringLiteral("*.inl"), QStringLiteral("*.ipp"), QStringLiteral("*.tpp"),
        QStringLiteral("*.cpp"), QStringLiteral("*.cc"),  QStringLiteral("*.cxx"), QStringLiteral("*.c++"),
        QStringLiteral("*.c"),
    };
    return filters;
}
