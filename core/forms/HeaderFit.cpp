#include "core/forms/HeaderFit.h"

#include <QHeaderView>
#include <QTimer>
#include <memory>
#include <utility>

namespace core {

void fitSectionsToCaptions(QHeaderView *header)
{
    for (int section = 0; section < header->count(); ++section) {
        if (header->isSectionHidden(section))
            continue;
        const int hint = header->sectionSizeHint(section);
        if (header->sectionSize(section) < hint)
            header->resizeSection(section, hint);
    }
}

void keepSectionsFitToCaptions(QHeaderView *header)
{
    fitSectionsToCaptions(header);
    // After the event loop turn: the header takes the new captions and columns (and the widths
    // the program sets with them) first; a burst of caption changes fits once.
    auto pending = std::make_shared<bool>(false);
    const auto fitLater = [header, pending] {
        if (std::exchange(*pending, true))
            return;
        QTimer::singleShot(0, header, [header, pending] {
            *pending = false;
            fitSectionsToCaptions(header);
        });
    };
    QAbstractItemModel *model = header->model();
    QObject::connect(model, &QAbstractItemModel::headerDataChanged, header, fitLater);
    QObject::connect(model, &QAbstractItemModel::modelReset, header, fitLater);
}

} // namespace core
