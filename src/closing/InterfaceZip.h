#pragma once
// Interface 9's landlord takes the day's CSV file packed in a zip archive
// of the same name beside it; the CSV itself is kept in the folder's "Sent"
// once the archive is whole, so the folder holds only what is still to go.
#include <QString>

namespace closing {

// "<tenant>-<ddMMyyyy>.zip" beside the CSV file (a full path) holding the
// CSV under its own name, written under the folder's hidden name and
// renamed when complete (an older archive of the name is replaced); then
// the CSV is copied into the folder's "Sent" (replacing an older copy) and
// removed. Raises "Cannot make the archive " + the archive and the reason,
// the CSV left where it is, or "Cannot create " / "Cannot write " /
// "Cannot remove " for the copy in "Sent".
void ArchiveInterfaceCsv(const QString &csvFile);

} // namespace closing
