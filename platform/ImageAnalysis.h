#pragma once

#include <QList>
#include <QRectF>
#include <QString>
#include <functional>
#include <optional>

// What text and code recognition found in a picture. Rectangles are fractions of the
// picture's width and height (0..1, picture as shown), so they lay over it at any size.
struct RecognizedWord {
    QString text;
    QRectF rect;
};

// `text` is the line as read: its words in order, with a space between two words
// unless both sides are wide (CJK) characters. `words` may be empty when the
// recogniser gives no word boxes.
struct RecognizedLine {
    QString text;
    QRectF rect;
    QList<RecognizedWord> words;
};

struct RecognizedCode {
    QString payload;
    QString symbology; // "QR-Code", "EAN-13", "CODE-128", ...
    QRectF rect;
};

struct ImageAnalysis {
    QList<RecognizedLine> lines;
    QList<RecognizedCode> codes;
};

struct ImageAnalysisOutcome {
    std::optional<ImageAnalysis> analysis;
    // The error's description when there is no analysis.
    QString failure;
};

// Recognises text and codes in an image file. One object serves one thread at a time.
class ImageAnalyzer
{
public:
    virtual ~ImageAnalyzer() = default;
    // `cancelled` is polled during long work; an analysis it stops has no meaning.
    virtual ImageAnalysisOutcome analyze(const QString &path, const std::function<bool()> &cancelled) = 0;
};
