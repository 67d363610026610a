#include "platform/qt/TextAndCodeAnalyzer.h"

#include "platform/PosixFiles.h"
#include "platform/qt/ImageDecoder.h"
#include "platform/qt/OptionalModule.h"
#include "platform/qt/modules/ModuleApi.h"

TextAndCodeAnalyzer::TextAndCodeAnalyzer(std::unique_ptr<TextRecognizer> recognizer)
    : m_recognizer(std::move(recognizer))
{
}

TextAndCodeAnalyzer::~TextAndCodeAnalyzer() = default;

std::unique_ptr<TextAndCodeAnalyzer> TextAndCodeAnalyzer::create()
{
    const auto entry = reinterpret_cast<TextRecognitionEntry>(
        OptionalModule::resolve(kTextRecognitionModule, kTextRecognitionEntry));
    if (!entry)
        return nullptr;
    const QByteArray languages = TextAndCodeAnalyzer::languages().join(QLatin1Char('+')).toLatin1();
    std::unique_ptr<TextRecognizer> recognizer(entry(languages.constData()));
    if (!recognizer)
        return nullptr;
    return std::unique_ptr<TextAndCodeAnalyzer>(new TextAndCodeAnalyzer(std::move(recognizer)));
}

ImageAnalysis TextAndCodeAnalyzer::analyzeImage(const QImage &image, const std::function<bool()> &cancelled)
{
    return m_recognizer->analyzeImage(image, cancelled);
}

ImageAnalysisOutcome TextAndCodeAnalyzer::analyze(const QString &path, const std::function<bool()> &cancelled)
{
    int error = 0;
    const QImage image = ImageDecoder::decodeFile(path, QSize(kLongestSide, kLongestSide), ImageDecoder::Fit::inside, &error);
    const QString name = PosixFiles::escapedText(PosixFiles::displayName(path));
    if (image.isNull()) {
        if (error != 0)
            return {std::nullopt, PosixFiles::describe(error, PosixFiles::Action::open, name)};
        return {std::nullopt, QStringLiteral("“%1” couldn’t be analysed because it isn’t a picture that can be read.").arg(name)};
    }
    return {analyzeImage(image, cancelled), {}};
}
