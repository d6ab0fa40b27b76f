#pragma once

#include <string>
#include <utility>

#include "core/catalog/catalog.h"

namespace quillon {

// The changes that operations on catalog files make to the volumes in memory. They go straight to the
// catalog here; a view over the catalog (the window's tree model) overrides them to wrap each change in the
// notifications that keep its indexes on their nodes.
class CatalogChanges {
public:
    explicit CatalogChanges(Catalog& catalog) : m_catalog(catalog) {}
    virtual ~CatalogChanges() = default;
    CatalogChanges(const CatalogChanges&) = delete;
    CatalogChanges& operator=(const CatalogChanges&) = delete;

    Catalog& catalog() const { return m_catalog; }

    // Moves the volume just read into another catalog to its place among the volumes.
    virtual CatalogNode* addVolume(Catalog& loaded) { return m_catalog.moveVolumeFrom(loaded); }
    // Takes a volume out of the catalog with everything below it.
    virtual void removeVolume(CatalogNode* volume) { m_catalog.remove(volume); }
    // Gives a volume another name and moves it to its place among the volumes.
    virtual void renameVolume(CatalogNode* volume, std::string name) {
        m_catalog.renameVolume(volume, std::move(name));
    }

private:
    Catalog& m_catalog;
};

}  // namespace quillon
