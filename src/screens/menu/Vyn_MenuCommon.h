#pragma once
// Small helpers the main menu's pages share.
#include <cstdint>
#include <memory>
#include <string>

class TMinimapPreview;

// A text of the text library by number; "" before the library exists.
std::string MenuText(uint16_t Id);
// The mission preview the menu's minimap reads: the mission script and its map file.
std::unique_ptr<TMinimapPreview> MakeMenuMinimapPreview();
