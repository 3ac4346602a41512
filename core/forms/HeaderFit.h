#pragma once

class QHeaderView;

namespace core {

// Widens each shown section of the header to at least its caption's size hint; narrower widths
// set by the program (or stored) would cut the caption.
void fitSectionsToCaptions(QHeaderView *header);

// Fits the header's sections now and again whenever their captions change (a language change)
// or the columns are reset.
void keepSectionsFitToCaptions(QHeaderView *header);

} // namespace core
