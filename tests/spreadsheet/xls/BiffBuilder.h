#pragma once
// Builds BIFF record streams for the tests, so that structures no installed program writes on
// demand (chart and macro sheets, VB modules, shared formulas, strings split across CONTINUE
// records, encryption, BIFF2 to BIFF4 files) can be laid out record by record. These are our own
// test workbooks, not copies of any program's output.
#include "CfbBuilder.h"
#include "Rc4TestCrypt.h"

#include <QByteArray>
#include <QString>
#include <QtEndian>
#include <cstring>
#include <vector>

namespace bifftest {

inline QByteArray u8(int v) { return QByteArray(1, char(v & 0xFF)); }
inline QByteArray u16(int v) { char b[2]; qToLittleEndian<uint16_t>(uint16_t(v), b); return QByteArray(b, 2); }
inline QByteArray u32(uint32_t v) { char b[4]; qToLittleEndian<uint32_t>(v, b); return QByteArray(b, 4); }
inline QByteArray f64(double v) { char b[8]; std::memcpy(b, &v, 8); return QByteArray(b, 8); }

inline QByteArray record(int id, const QByteArray &payload) { return u16(id) + u16(int(payload.size())) + payload; }

// BIFF8 string: 16-bit count, flags, characters (UTF-16 when any is above 255).
inline QByteArray str16(const QString &s)
{
    bool wide = false;
    for (QChar c : s) wide = wide || c.unicode() > 255;
    QByteArray out = u16(int(s.size())) + u8(wide ? 1 : 0);
    for (QChar c : s) out += wide ? u16(c.unicode()) : u8(c.unicode());
    return out;
}
// BIFF8 short string: 8-bit count, flags, characters.
inline QByteArray str8(const QString &s) { return u8(int(s.size())) + str16(s).mid(2); }
// BIFF5 and older: 8-bit count and bytes in the file's code page.
inline QByteArray bytes8(const QByteArray &s) { return u8(int(s.size())) + s; }

inline QByteArray cell(int row, int col, int xf) { return u16(row) + u16(col) + u16(xf); }

namespace Bof {
constexpr int Globals = 0x0005, VBModule = 0x0006, Worksheet = 0x0010, Chart = 0x0020, Macro = 0x0040;
}

struct Sheet {
    QString name;
    int boundType;      // BOUNDSHEET sheet type: 0 worksheet, 1 macro sheet, 2 chart, 6 VB module
    int bofType;        // the substream's BOF type
    QByteArray records; // between BOF and EOF
};

class Workbook {
public:
    explicit Workbook(int biff = 8) : biff(biff) {}

    int biff;
    QByteArray globals;                   // records of the globals between BOF and the sheet list
    std::vector<Sheet> sheets;
    QByteArray filePass;                  // a FILEPASS payload put right after the globals BOF
    QString encryptWith;                  // encrypt the stream as RC4 under this password
    QByteArray salt = QByteArray::fromHex("0102030405060708090a0b0c0d0e0f10");
    bool wrongOffsets = false;            // BOUNDSHEET offsets that point nowhere
    std::vector<int> bodyOrder;           // the order of the substreams in the stream, by sheet index

    QByteArray bof(int type) const
    {
        if (biff == 8) return record(0x0809, u16(0x0600) + u16(type) + u16(0x1234) + u16(1997) + u32(0) + u32(6));
        return record(0x0809, u16(0x0500) + u16(type) + u16(0x1234) + u16(1995));
    }

    QByteArray boundSheet(uint32_t offset, const Sheet &s) const
    {
        const QByteArray head = u32(offset) + u8(0) + u8(s.boundType);
        return record(0x0085, head + (biff == 8 ? str8(s.name) : bytes8(s.name.toLatin1())));
    }

    // The workbook stream.
    QByteArray stream() const
    {
        QByteArray pre = bof(Bof::Globals);
        qsizetype filePassAt = -1;
        if (!filePass.isEmpty()) {
            filePassAt = pre.size();
            pre += record(0x002F, filePass);
        }
        pre += globals;
        qsizetype listSize = 0;
        for (const Sheet &s : sheets) listSize += boundSheet(0, s).size();
        const QByteArray eof = record(0x000A, {});
        // Substreams follow in bodyOrder (sheet list order unless set); each BOUNDSHEET names
        // where its own substream starts.
        std::vector<int> order = bodyOrder;
        if (order.empty())
            for (size_t i = 0; i < sheets.size(); ++i) order.push_back(int(i));
        std::vector<uint32_t> offsets(sheets.size());
        uint32_t offset = uint32_t(pre.size() + listSize + eof.size());
        QByteArray list, body;
        for (int i : order) {
            const Sheet &s = sheets[size_t(i)];
            offsets[size_t(i)] = offset;
            const QByteArray sub = bof(s.bofType) + s.records + eof;
            body += sub;
            offset += uint32_t(sub.size());
        }
        for (size_t i = 0; i < sheets.size(); ++i) list += boundSheet(wrongOffsets ? offsets[i] + 7 : offsets[i], sheets[i]);
        QByteArray out = pre + list + eof + body;
        if (!encryptWith.isEmpty()) encrypt(out, filePassAt);
        return out;
    }

    // The compound file that holds the stream ("Workbook" for BIFF8, "Book" for BIFF5).
    QByteArray file() const
    {
        cfbtest::CfbBuilder cfb;
        cfb.add(biff == 8 ? QStringLiteral("Workbook") : QStringLiteral("Book"), stream());
        return cfb.build();
    }

private:
    // Everything after FILEPASS is encrypted except record headers, BOF payloads and the stream
    // offsets of BOUNDSHEET records; the keystream runs on by stream offset all the same.
    void encrypt(QByteArray &s, qsizetype filePassAt) const
    {
        const QByteArray hf = rc4test::hfinal(encryptWith, salt);
        qsizetype pos = filePassAt + 4 + qFromLittleEndian<uint16_t>(s.constData() + filePassAt + 2);
        while (pos + 4 <= s.size()) {
            const int id = qFromLittleEndian<uint16_t>(s.constData() + pos);
            const int len = qFromLittleEndian<uint16_t>(s.constData() + pos + 2);
            qsizetype from = pos + 4;
            if (id == 0x0809) from += len;
            if (id == 0x0085) from += 4;
            rc4test::cryptRange(s, from, pos + 4 + len, hf);
            pos += 4 + len;
        }
    }
};

}  // namespace bifftest
