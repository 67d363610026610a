#pragma once

#include "platform/ImageAnalysis.h"

#include <QImage>
#include <QStringList>
#include <memory>

class TextRecognizer;

// Live Text on Linux: text through Tesseract (English and Japanese models, loaded once,
// when the analyzer is made, with the module that holds Tesseract) and codes (QR, EAN, UPC, Code 128) through ZBar, both on
// one picture decoded at a bounded size. The code scan runs beside the text
// recognition. Not for concurrent use: one analysis at a time.
class TextAndCodeAnalyzer : public ImageAnalyzer
{
public:
    // The longest side the picture is analysed at.
    static constexpr int kLongestSide = 4096;
    static QStringList languages() { return {QStringLiteral("eng"), QStringLiteral("jpn")}; }

    // None when the models (or the module) cannot be loaded.
    static std::unique_ptr<TextAndCodeAnalyzer> create();
    ~TextAndCodeAnalyzer() override;

    ImageAnalysisOutcome analyze(const QString &path, const std::function<bool()> &cancelled) override;
    // The same on a decoded picture (grey or colour).
    ImageAnalysis analyzeImage(const QImage &image, const std::function<bool()> &cancelled);

private:
    explicit TextAndCodeAnalyzer(std::unique_ptr<TextRecognizer> recognizer);
    std::unique_ptr<TextRecognizer> m_recognizer;
};
