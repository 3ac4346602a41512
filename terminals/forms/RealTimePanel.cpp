/*
 * Builds the real-time person view inside a host panel and refreshes it for each punch. The
 * constructor adds itself to the host's layout, stacks the photo above the three text labels and
 * starts in the empty state. showPerson fills in the texts from the found person, or shows only
 * the raw user id. It takes the photo from the person's picture bytes, then from the NoPhoto file,
 * and otherwise hides the photo label.
 */
#include "terminals/forms/RealTimePanel.h"

#include "platform/AppPaths.h"

#include <QFile>
#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>

namespace terminals {

namespace {

QLabel *named(const char *name, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    return label;
}

} // namespace

RealTimePanel::RealTimePanel(QWidget *panel4) : QWidget(panel4)
{
    // An existing layout may already hold other widgets, so the panel is appended there. Only a
    // bare host gets a new margin-less vertical layout.
    if (!panel4->layout()) {
        auto *outer = new QVBoxLayout(panel4);
        outer->setContentsMargins(0, 0, 0, 0);
        outer->addWidget(this);
    } else {
        panel4->layout()->addWidget(this);
    }
    auto *layout = new QVBoxLayout(this);
    ImageEn1 = named("ImageEn1", this);
    ImageEn1->setFixedSize(200, 240);
    ImageEn1->setAlignment(Qt::AlignCenter);
    ImageEn1->setScaledContents(false);
    R_Userid = named("R_Userid", this);
    R_Name = named("R_Name", this);
    R_Dept = named("R_Dept", this);
    layout->addWidget(ImageEn1, 0, Qt::AlignHCenter);
    layout->addWidget(R_Userid);
    layout->addWidget(R_Name);
    layout->addWidget(R_Dept);
    layout->addStretch(1);
    // Starts empty: no texts, and the fallback photo or a hidden photo label.
    showPerson(QString(), std::nullopt);
}

void RealTimePanel::showPerson(const QString &userId, const std::optional<LivePerson> &person)
{
    R_Userid->setText(person ? person->UserCode : userId);
    R_Name->setText(person ? person->Name : QString());
    R_Dept->setText(person ? person->DeptName : QString());
    QPixmap picture;
    // The fallback is used when there is no person, no picture bytes, or bytes QPixmap cannot
    // decode.
    if (!person || person->Picture.isEmpty() || !picture.loadFromData(person->Picture)) {
        const QString noPhoto = platform::appFile(QStringLiteral("Images/NoPhoto.jpg"));
        if (!QFile::exists(noPhoto) || !picture.load(noPhoto)) {
            ImageEn1->hide();
            return;
        }
    }
    // The picture is fitted into the fixed 200 by 240 label with its aspect ratio kept. For
    // example, a 400 by 400 picture becomes 200 by 200 and is centred by the label's alignment.
    ImageEn1->setPixmap(picture.scaled(ImageEn1->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    ImageEn1->show();
}

} // namespace terminals
