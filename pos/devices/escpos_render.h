#pragma once
#include <QByteArray>
#include <QImage>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>

namespace qx::pos {

// A run of text printed in one mode.
struct PrintRun {
    QString text;
    bool doubleWidth = false;
    bool doubleHeight = false;
    bool bold = false;
};

// One printed line: its alignment and runs.
struct PrintLine {
    enum class Align { Left, Centre, Right };
    Align align = Align::Left;
    QList<PrintRun> runs;
    QString text() const;
};

// What a receipt printer does with the bytes of one document (up to a cut):
// text in the Korean 8-bit code page, CR/LF, ESC @ (reset), ESC a n
// (alignment), ESC ! n (0x08 bold, 0x10 double height, 0x20 double width),
// ESC E n (bold), ESC p m t1 t2 (drawer pulse, noted), ESC i / GS V (cut).
struct PrintedDocument {
    QList<PrintLine> lines;
    bool drawerPulsed = false;
    bool cut = false;

    // Lines as plain text, centred or right-aligned within the paper's columns.
    QStringList textLines(int columns = 42) const;
    // The paper as a person would see it.
    QImage image(int columns = 42) const;
};

// Splits a byte stream into documents at each cut; bytes after the last cut
// stay in `rest` for the next read.
QList<PrintedDocument> readDocuments(const QByteArray &bytes, QByteArray *rest = nullptr);

} // namespace qx::pos

Q_DECLARE_METATYPE(qx::pos::PrintedDocument)
