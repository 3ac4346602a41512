#pragma once

#include "personnel/people/Person.h"

namespace personnel {

// The person an editor saves: each field as it was loaded unless the operator changed what the
// form showed for it (a list shows only some stored codes, a text is shown trimmed or as a day),
// so that saving an untouched person stores him unchanged. loaded: the stored row; shown: the
// form read back right after loading; edited: the form read at save. A person made a plain user
// goes back to administrator group 0.
Person KeepUntouchedFields(const Person &loaded, const Person &shown, const Person &edited);

} // namespace personnel
