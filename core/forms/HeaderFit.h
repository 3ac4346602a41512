#pragma once

class QAbstractItemView;
class QHeaderView;

namespace core {

// Widens each shown section of the header to at least its caption's size hint; narrower widths
// set by the program (or stored) would cut the caption.
void fitSectionsToCaptions(QHeaderView *header);

// Fits the header's sections now and again whenever their captions change (a language change)
// or the columns are reset.
void keepSectionsFitToCaptions(QHeaderView *header);

// Widens each shown column of a table view to at least what its caption and the values it shows
// need (never narrower than it is).
void fitColumnsToContents(QAbstractItemView *view);

// Fits the columns now and again whenever captions change, the rows or columns are reset or rows
// come, and the view's font changes (a language change).
void keepColumnsFitToContents(QAbstractItemView *view);

} // namespace core
