#pragma once

// What the optional modules offer the application. They are loaded on first use
// (OptionalModule), so that their libraries (libheif and its codecs, Tesseract, ZBar)
// stay out of the process until a picture or an analysis needs them.

#include "platform/ImageAnalysis.h"

#include <QByteArray>
#include <QImage>
#include <QSize>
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
