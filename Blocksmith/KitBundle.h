#pragma once

#include "Blocksmith/ResourceBundle.h"

#include <QList>
#include <QString>
#include <optional>

// Stands for the kit's code when the kit asks where its own resources are. Never made.
class BundleFinder
{
public:
    BundleFinder() = delete;
    // The resource folder of the code that holds this class: the kit module's own.
    static QString resourceFolder();
};

// The kit's own resource bundle, "Blocksmith_Blocksmith.bundle": the texts and images
// of the More list and the licences screen.
namespace KitBundle {

inline constexpr char bundleName[] = "Blocksmith_Blocksmith.bundle";
inline constexpr char missingBundleMessage[] = "unable to find bundle named Blocksmith_Blocksmith";

// Where the bundle may be, in the order they are tried: the main bundle's resource
// folder, the resource folder of the kit's code, the main bundle's own folder (the
// program's folder). An absent place is none.
QList<std::optional<QString>> candidateFolders();

// The first candidate whose "Blocksmith_Blocksmith.bundle" opens; later ones are not tried.
std::optional<ResourceBundle> findResourceBundle(const QList<std::optional<QString>> &candidates);

// As findResourceBundle, but the program stops with the fatal message when none opens.
ResourceBundle findResourceBundleOrStop(const QList<std::optional<QString>> &candidates);

// The kit bundle: looked up once, on first use, from candidateFolders(); the same
// bundle for the rest of the run.
const ResourceBundle &module();

} // namespace KitBundle
