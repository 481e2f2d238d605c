/*
 * Builds a ZIP archive in memory and writes it to disk in one go. Entries are only queued at
 * first; writing then makes one pass that appends each local header with its data to the output
 * while collecting the matching directory records in a second buffer, which follows the last
 * entry.
 */
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QtEndian>

#include <vector>

// Writes stored (uncompressed) ZIP archives with whatever entry names and
// Unix modes a test asks for, so the extractor can be fed archives that no
// honest writer would make.
class KvRawZip {
public:
    struct Entry {
        QByteArray name;
        QByteArray data;
        quint32 unixMode = 0100644; // regular file
        qint64 declaredSize = -1; // the uncompressed size the headers claim; -1: the real one
    };

    void add(const QByteArray &name, const QByteArray &data, quint32 unixMode = 0100644, qint64 declaredSize = -1)
    {
        m_entries.push_back({name, data, unixMode, declaredSize});
    }

    bool write(const QString &path) const
    {
        QByteArray out;
        QByteArray central;
        for (const Entry &e : m_entries) {
            const quint32 crc = crc32(e.data);
            // Taken before the header is appended, since the directory must point at the header's
            // start. After a first entry with a 1-byte name and 5 bytes of data, the second starts
            // at 30 + 1 + 5 = 36.
            const quint32 offset = quint32(out.size());
            put32(out, 0x04034b50);
            put16(out, 20);
            put16(out, 0);
            put16(out, 0); // stored
            put16(out, 0);
            put16(out, 0x21);
            put32(out, crc);
            put32(out, quint32(e.data.size()));
            // Only the uncompressed size can be made up; the compressed size and the CRC stay true
            // to the data. A declared 0 counts as a claim, as only negative values mean the real
            // size.
            put32(out, quint32(e.declaredSize >= 0 ? e.declaredSize : e.data.size()));
            put16(out, quint16(e.name.size()));
            put16(out, 0);
            out += e.name;
            out += e.data;

            put32(central, 0x02014b50);
            put16(central, (3 << 8) | 20); // made by Unix
            put16(central, 20);
            put16(central, 0);
            put16(central, 0);
            put16(central, 0);
            put16(central, 0x21);
            put32(central, crc);
            put32(central, quint32(e.data.size()));
            put32(central, quint32(e.declaredSize >= 0 ? e.declaredSize : e.data.size()));
            put16(central, quint16(e.name.size()));
            put16(central, 0);
            put16(central, 0);
            put16(central, 0);
            put16(central, 0);
            // The Unix mode sits in the upper 16 bits of the external attributes: 0100644 is
            // 0x81A4 and becomes 0x81A40000.
            put32(central, e.unixMode << 16);
            put32(central, offset);
            central += e.name;
        }
        const quint32 cdOffset = quint32(out.size());
        out += central;
        put32(out, 0x06054b50);
        put16(out, 0);
        put16(out, 0);
        put16(out, quint16(m_entries.size()));
        put16(out, quint16(m_entries.size()));
        put32(out, quint32(central.size()));
        put32(out, cdOffset);
        put16(out, 0);
        QFile f(path);
        return f.open(QIODevice::WriteOnly) && f.write(out) == out.size();
    }

private:
    static void put16(QByteArray &b, quint16 v)
    {
        char raw[2];
        // ZIP fields are little-endian whatever the host: 0x1234 is stored as 34 12.
        qToLittleEndian(v, raw);
        b.append(raw, 2);
    }
    static void put32(QByteArray &b, quint32 v)
    {
        char raw[4];
        qToLittleEndian(v, raw);
        b.append(raw, 4);
    }
    static quint32 crc32(const QByteArray &data)
    {
        quint32 crc = 0xFFFFFFFFu;
        for (char c : data) {
            crc ^= quint8(c);
            // The subtraction gives all ones when the low bit is set and zero otherwise, so the
            // polynomial is applied without a branch.
            for (int k = 0; k < 8; ++k)
                crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
        return ~crc;
    }

    std::vector<Entry> m_entries;
};
