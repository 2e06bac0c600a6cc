/*
 * Wraps each export of the scoring library by binding it by name with its C signature, passing
 * QString arguments as UTF-8 text, wrapping string lists in ListArgument and turning returned
 * lists into QStringList through takeList. The exports that return int count as success only when
 * they answer 1.
 */
#include "Isco.h"

#include "control_refs.h"
#include "library_binding.h"

using rw::client::bind;
using rw::client::ListArgument;
using rw::client::takeList;
using rw::client::utf8;

namespace {
// The library name used by every binding and by every takeList call.
constexpr const char* kSco = "sco";
using Text = const char*;
} // namespace

namespace Isco {

QStringList Get_sco_Bydata(const QString& kind, const QString& userId)
{
    return takeList(kSco, bind<RwList*(Text, Text)>(kSco, "Get_sco_Bydata")(utf8(kind), utf8(userId)));
}

QStringList Get_pg_gw_Bydata(const QString& userId, const QString& kind)
{
    return takeList(kSco, bind<RwList*(Text, Text)>(kSco, "Get_pg_gw_Bydata")(utf8(userId), utf8(kind)));
}

QStringList Get_pg_w_y_Bydata(const QString& templateId)
{
    return takeList(kSco, bind<RwList*(Text)>(kSco, "Get_pg_w_y_Bydata")(utf8(templateId)));
}

QStringList Get_pg_mx_Bydata(const QString& templateId, const QString& kind)
{
    return takeList(kSco, bind<RwList*(Text, Text)>(kSco, "Get_pg_mx_Bydata")(utf8(templateId), utf8(kind)));
}

QStringList Get_pg_Lj_Bydata(const QString& projectId, const QString& userId, const QString& kind)
{
    return takeList(kSco, bind<RwList*(Text, Text, Text)>(kSco, "Get_pg_Lj_Bydata")(utf8(projectId), utf8(userId),
                                                                                    utf8(kind)));
}

bool I_save_sco(const QString& projectId, const QString& userId, const QString& objectId, const QString& kind,
                const QStringList& levelIds)
{
    auto* save = bind<int(Text, Text, Text, Text, const RwList*)>(kSco, "I_save_sco");
    ListArgument levels(levelIds);
    // levels stays in scope until the call returns, so its get() pointer is valid throughout; any
    // answer other than 1 gives false.
    return save(utf8(projectId), utf8(userId), utf8(objectId), utf8(kind), levels.get()) == 1;
}

bool pg_dc_excel(const rw::client::GridSnapshot& objects, const QStringList& elements, const QStringList& levels,
                 const QStringList& choices, const QStringList& objectRecords, const QString& fileName,
                 const QString& projectName, const QString& judgeName, const QString& projectId, const QString& kind)
{
    auto* write = bind<int(const RwGrid*, const RwList*, const RwList*, const RwList*, const RwList*, Text, Text, Text,
                           Text, Text)>(kSco, "pg_dc_excel");
    // The four lists are wrapped in the order the export takes them: elements, levels, choices,
    // then object records.
    ListArgument e(elements), l(levels), c(choices), o(objectRecords);
    return write(objects.get(), e.get(), l.get(), c.get(), o.get(), utf8(fileName), utf8(projectName),
                 utf8(judgeName), utf8(projectId), utf8(kind)) == 1;
}

QStringList Load_result_Excel(QPointer<QProgressBar> bar, const QStringList& fileNames, const QString& projectId,
                              const QString& kind)
{
    auto* load = bind<RwList*(const RwProgress*, const RwList*, Text, Text)>(kSco, "Load_result_Excel");
    // The bar arrives as a QPointer, so one destroyed before the call reads as null when
    // ProgressRef takes it.
    rw::client::ProgressRef progress(bar);
    ListArgument files(fileNames);
    return takeList(kSco, load(progress.get(), files.get(), utf8(projectId), utf8(kind)));
}

} // namespace Isco
