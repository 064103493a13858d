#include "frame/UDataConvertModel.h"

#include "frame/base/URttiUtil.h"

#include <QFile>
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
        text = QString::fromLatin1(bytes);
    text = text.toLower();
    static const struct {
        const char *Header;
        const char *Kind;
    } kinds[] = {{"[load]", "Load"},
                 {"[unload]", "Unload"},
                 {"[import]", "Import"},
                 {"[export]", "Export"},
                 {"[convert]", "Convert"}};
    for (const auto &kind : kinds) {
        if (text.contains(QLatin1String(kind.Header)))
            return QString::fromLatin1(kind.Kind);
    }
    return {};
}
