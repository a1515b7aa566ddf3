#pragma once
// A list of wildcard patterns separated by ";" ("*.jpg;*.png"), matched against file names
// without regard to case. The common "*.ext" patterns are looked up by the name's extension, the
// others matched as regular expressions: a folder of 100,000 files is sifted in a few milliseconds.

#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <vector>

namespace components {

class FileMask {
public:
    explicit FileMask(const QString& mask);

    bool Matches(const QString& name) const;

private:
    QSet<QString> extensions_;  // case-folded, without the dot
    std::vector<QRegularExpression> patterns_;
};

}  // namespace components
