/*
 * Builds recorderFamilyRowsA by appending the 100000 and 110000 lists, in that order, after the
 * 90000 list.
 */
#include "DeviceModel/Catalog/RecorderFamiliesA.h"

namespace Tavo {

CatalogRows recorderFamilyRowsA()
{
    CatalogRows rows = recorderFamily90000Rows();
    for (CatalogRows group : {recorderFamily100000Rows(), recorderFamily110000Rows()})
        rows.insert(rows.end(), group.begin(), group.end());
    return rows;
}

} // namespace Tavo
