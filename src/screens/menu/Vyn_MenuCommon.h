#pragma once
// Small helpers the main menu's pages share.
#include <cstdint>
#include <memory>
#include <string>

#include "Vyn_Controls.h"

class TMinimapPreview;

// The server list's status colours: progress, and refusals and errors.
constexpr uint32_t STATUS_GREEN = 0xFF00C000u;
constexpr uint32_t STATUS_YELLOW = 0xFF07FFFFu;

// The error sound of a refused entry or a failed connection.
void PlayMenuErrorSound();

// A text of the text library by number; "" before the library exists.
std::string MenuText(uint16_t Id);
// The mission preview the menu's minimap reads: the mission script and its map file.
std::unique_ptr<TMinimapPreview> MakeMenuMinimapPreview();

// The entry of a map or save list that a row shows, by the name in its first cell: -1 when the
// collection holds none of that name. Rows keep the name rather than an index, since the scan
// inserts and re-sorts entries behind the rows. Hold the collection's lock while using the index.
template <typename TCollection> int32_t IndexOfRow(const TVynListRow& Row, TCollection& Items) {
    return Row.Cells.empty() ? -1 : Items.IndexOf(Row.Cells[0].Caption);
}
