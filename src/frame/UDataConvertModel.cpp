#include "frame/UDataConvertModel.h"

#include "frame/base/URttiUtil.h"

#include <QFile>
#include <QSet>
#include <QStringDecoder>

QString TDataConvertModel::Describe()
{
    return QStringLiteral("DataConvertModel class ") + TRttiUtil::RealClassName(*this);
}

QString TDataConvertModel::DetectSessionKind(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Section names are ASCII, so the search works on the raw bytes of any encoding but UTF-16.
    const QByteArray bytes = file.readAll();
    // Section names are ASCII: any 8-bit encoding is searched byte for byte, UTF-16 is decoded.
    const auto encoding = QStringConverter::encodingForData(bytes);
    QString text;
    if (encoding && *encoding != QStringConverter::Utf8)
        text = QStringDecoder(*encoding).decode(bytes);
    else
        text = QString::fromLatin1(bytes.startsWith("\xEF\xBB\xBF") ? bytes.mid(3) : bytes);
    // Only section header lines count: a value that happens to contain "[load]" names no section.
    QSet<QString> headers;
    for (QStringView line : QStringView(text).split(QLatin1Char('\n'))) {
        const QStringView trimmed = line.trimmed();
        if (trimmed.startsWith(QLatin1Char('[')) && trimmed.endsWith(QLatin1Char(']')))
            headers.insert(trimmed.toString().toLower());
    }
    static const struct {
        const char *Header;
        const char *Kind;
    } kinds[] = {{"[load]", "Load"},
                 {"[unload]", "Unload"},
                 {"[import]", "Import"},
                 {"[export]", "Export"},
                 {"[convert]", "Convert"}};
    for (const auto &kind : kinds) {
        if (headers.contains(QLatin1String(kind.Header)))
            return QString::fromLatin1(kind.Kind);
    }
    return {};
}
