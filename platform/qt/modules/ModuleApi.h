#pragma once

// What the optional modules offer the application. They are loaded on first use
// (OptionalModule), so that their libraries (libheif and its codecs, Tesseract, ZBar)
// stay out of the process until a picture or an analysis needs them, and so that the
// program links no PDF library of its own (a PDF document's text).

#include "platform/ImageAnalysis.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>
#include <functional>

// libsonvale_heif: HEIC and HEIF pictures.
struct HeifModuleApi
{
    QSize (*size)(const QByteArray &data);
    QImage (*decode)(const QByteArray &data, const QSize &minimum, qint64 maximumBytes);
};
using HeifModuleEntry = const HeifModuleApi *(*)();
inline constexpr char kHeifModule[] = "sonvale_heif";
inline constexpr char kHeifModuleEntry[] = "sonvale_heif_api";

// libsonvale_textrecognition: text and codes in one decoded picture.
class TextRecognizer
{
public:
    virtual ~TextRecognizer() = default;
    virtual ImageAnalysis analyzeImage(const QImage &image, const std::function<bool()> &cancelled) = 0;
};
// `languages`: Tesseract's form ("eng+jpn"). Null when the models cannot be loaded.
using TextRecognitionEntry = TextRecognizer *(*)(const char *languages);
inline constexpr char kTextRecognitionModule[] = "sonvale_textrecognition";
inline constexpr char kTextRecognitionEntry[] = "sonvale_create_text_recognizer";

// libsonvale_pdftext: the text layer of a PDF document's pages.
struct PdfTextModuleApi
{
    // One text per page asked for, in that order; empty when the file does not open.
    QStringList (*pageTexts)(const QString &path, const QList<int> &pages);
};
using PdfTextModuleEntry = const PdfTextModuleApi *(*)();
inline constexpr char kPdfTextModule[] = "sonvale_pdftext";
inline constexpr char kPdfTextModuleEntry[] = "sonvale_pdftext_api";
