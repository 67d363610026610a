// Text through Tesseract and codes through ZBar, in a module of its own: Tesseract
// brings some fifty libraries with it.
#include "platform/qt/modules/ModuleApi.h"

#include <tesseract/baseapi.h>
#include <tesseract/ocrclass.h>
#include <tesseract/resultiterator.h>
#include <zbar.h>

#include <cstring>
#include <future>
#include <memory>

#if defined(_OPENMP)
#include <omp.h>
#endif

namespace {

// Words below this confidence are mostly texture read as letters.
constexpr float kMinimumWordConfidence = 45.0f;

bool isWide(QChar c)
{
    return c.unicode() >= 0x2E80; // CJK, kana and full-width forms: no spaces between words
}

QRectF normalised(const QRect &r, const QSize &size)
{
    return QRectF(qreal(r.x()) / size.width(), qreal(r.y()) / size.height(), qreal(r.width()) / size.width(),
                  qreal(r.height()) / size.height());
}

QList<RecognizedCode> scanCodes(const QImage &grey)
{
    zbar::ImageScanner scanner;
    scanner.set_config(zbar::ZBAR_NONE, zbar::ZBAR_CFG_ENABLE, 0);
    for (zbar::zbar_symbol_type_t type : {zbar::ZBAR_QRCODE, zbar::ZBAR_EAN13, zbar::ZBAR_EAN8, zbar::ZBAR_UPCA,
                                          zbar::ZBAR_UPCE, zbar::ZBAR_CODE128})
        scanner.set_config(type, zbar::ZBAR_CFG_ENABLE, 1);
    // ZBar wants the rows without padding.
    const int w = grey.width();
    const int h = grey.height();
    std::string pixels(size_t(w) * size_t(h), '\0');
    for (int y = 0; y < h; ++y)
        std::memcpy(pixels.data() + size_t(y) * size_t(w), grey.constScanLine(y), size_t(w));
    zbar::Image image(unsigned(w), unsigned(h), "Y800", pixels.data(), pixels.size());
    QList<RecognizedCode> codes;
    if (scanner.scan(image) <= 0)
        return codes;
    for (auto symbol = image.symbol_begin(); symbol != image.symbol_end(); ++symbol) {
        QRect box;
        for (int i = 0; i < symbol->get_location_size(); ++i)
            box |= QRect(symbol->get_location_x(unsigned(i)), symbol->get_location_y(unsigned(i)), 1, 1);
        const std::string data = symbol->get_data();
        codes.append({QString::fromUtf8(data.data(), qsizetype(data.size())),
                      QString::fromStdString(symbol->get_type_name()), normalised(box, grey.size())});
    }
    return codes;
}

struct CancelCheck {
    const std::function<bool()> *cancelled;
    static bool call(void *self, int)
    {
        const auto *check = static_cast<CancelCheck *>(self);
        return *check->cancelled && (*check->cancelled)();
    }
};

class TesseractRecognizer : public TextRecognizer
{
public:
    ~TesseractRecognizer() override
    {
        m_api.End();
        // The dictionaries outlive End() in a cache of the library's own.
        tesseract::TessBaseAPI::ClearPersistentCache();
    }
    bool init(const char *languages) { return m_api.Init(nullptr, languages, tesseract::OEM_DEFAULT) == 0; }
    ImageAnalysis analyzeImage(const QImage &image, const std::function<bool()> &cancelled) override;

private:
    tesseract::TessBaseAPI m_api;
};

ImageAnalysis TesseractRecognizer::analyzeImage(const QImage &image, const std::function<bool()> &cancelled)
{
#if defined(_OPENMP)
    // Tesseract's parallel loops run on this thread alone. Spread over every core they
    // gain little on a quiet machine, and on a busy one their threads spin waiting for
    // each other: a page took a minute and a hundred seconds of processor time instead
    // of twelve seconds and four. Nor do a dozen threads' stacks stay behind.
    omp_set_max_active_levels(0);
#endif
    const QImage grey = image.format() == QImage::Format_Grayscale8 ? image : image.convertToFormat(QImage::Format_Grayscale8);
    auto codes = std::async(std::launch::async, [&grey] { return scanCodes(grey); });

    m_api.SetImage(grey.constBits(), grey.width(), grey.height(), 1, int(grey.bytesPerLine()));
    // As the command-line tool does for a picture that states no resolution.
    const int dpi = qRound(image.dotsPerMeterX() * 0.0254);
    m_api.SetSourceResolution(dpi >= 70 ? dpi : 70);
    tesseract::ETEXT_DESC monitor;
    CancelCheck check{&cancelled};
    monitor.cancel = &CancelCheck::call;
    monitor.cancel_this = &check;
    struct Word {
        QString text;
        QRect box;
        int line;
    };
    QList<Word> words;
    if (m_api.Recognize(&monitor) == 0) {
        std::unique_ptr<tesseract::ResultIterator> it(m_api.GetIterator());
        int line = -1;
        if (it) {
            do {
                if (it->IsAtBeginningOf(tesseract::RIL_TEXTLINE))
                    ++line;
                if (it->Confidence(tesseract::RIL_WORD) < kMinimumWordConfidence)
                    continue;
                std::unique_ptr<char[]> utf8(it->GetUTF8Text(tesseract::RIL_WORD));
                const QString word = QString::fromUtf8(utf8.get()).trimmed();
                int left = 0, top = 0, right = 0, bottom = 0;
                if (!word.isEmpty() && it->BoundingBox(tesseract::RIL_WORD, &left, &top, &right, &bottom))
                    words.append({word, QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)), line});
            } while (it->Next(tesseract::RIL_WORD));
        }
    }
    m_api.Clear();

    ImageAnalysis analysis;
    analysis.codes = codes.get();
    // A code's modules read as letters are not text.
    auto insideCode = [&](const QRect &box) {
        const QRectF r = normalised(box, grey.size());
        for (const RecognizedCode &code : analysis.codes) {
            const QRectF overlap = r.intersected(code.rect);
            if (overlap.width() * overlap.height() > 0.5 * r.width() * r.height())
                return true;
        }
        return false;
    };
    RecognizedLine current;
    QRect currentBox;
    int currentLine = -1;
    auto finishLine = [&] {
        if (!current.text.isEmpty()) {
            current.rect = normalised(currentBox, grey.size());
            analysis.lines.append(current);
        }
        current = {};
        currentBox = {};
    };
    for (const Word &word : std::as_const(words)) {
        if (insideCode(word.box))
            continue;
        if (word.line != currentLine) {
            finishLine();
            currentLine = word.line;
        }
        if (!current.text.isEmpty() && !(isWide(current.text.back()) && isWide(word.text.front())))
            current.text.append(QLatin1Char(' '));
        current.text.append(word.text);
        current.words.append({word.text, normalised(word.box, grey.size())});
        currentBox |= word.box;
    }
    finishLine();
    return analysis;
}

} // namespace

extern "C" Q_DECL_EXPORT TextRecognizer *sonvale_create_text_recognizer(const char *languages)
{
    auto recognizer = std::make_unique<TesseractRecognizer>();
    return recognizer->init(languages) ? recognizer.release() : nullptr;
}
