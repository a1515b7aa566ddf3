/*
 * Splits a mask into plain extensions, kept in a hash set, and regular expressions for the rest; a
 * name matches when either holds it, the cheaper set being asked first. An empty mask matches
 * nothing.
 */
#include "components/file_mask.h"

#include <algorithm>

namespace components {

namespace {

bool HasWildcard(const QString& text) {
    return std::any_of(text.begin(), text.end(), [](QChar c) {
        return c == QLatin1Char('*') || c == QLatin1Char('?') || c == QLatin1Char('[') ||
               c == QLatin1Char(']');
    });
}

}  // namespace

FileMask::FileMask(const QString& mask) {
    for (const QString& part : mask.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString pattern = part.trimmed();
        const QString extension = pattern.mid(2);
        // "*.jpg" is stored as "jpg", but "*.tar.gz" must become an expression: Matches looks up
        // only the text after the last dot, here "gz".
        if (pattern.startsWith(QLatin1String("*.")) && !extension.isEmpty() && !HasWildcard(extension) &&
            !extension.contains(QLatin1Char('.'))) {
            extensions_.insert(extension.toCaseFolded());
        } else {
            patterns_.emplace_back(QRegularExpression::wildcardToRegularExpression(pattern),
                                   QRegularExpression::CaseInsensitiveOption);
        }
    }
}

bool FileMask::Matches(const QString& name) const {
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // Folded like the stored extensions, so "A.JPG" finds "jpg".
    if (dot >= 0 && !extensions_.isEmpty() && extensions_.contains(name.mid(dot + 1).toCaseFolded())) {
        return true;
    }
    return std::any_of(patterns_.begin(), patterns_.end(),
                       [&](const QRegularExpression& pattern) { return pattern.match(name).hasMatch(); });
}

}  // namespace components
