// The data module's record services: the settings store, serial numbers and
// modification stamps, re-pointing a query at a key, change history, printed
// form paths and the year-table rewriting.

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "common/number_tools.h"
#include "common/system_services.h"
#include "common/text_tools.h"
#include "data/dataset_names.h"
#include "data/data_module.h"
#include "data/sql_text.h"

namespace qb {

// ---- settings store ------------------------------------------------------------

QString DataModule::ini_profile_file(QString file)
{
    // A blank profile suffix leaves the path as it is, and the suffix "_nw" is only appended to
    // the name. Any other suffix moves the file into that profile's folder. With suffix "p2" and
    // user "anna", "C:/q/personal/anna/settings.ini" becomes "C:/q/personal/p2/settings.ini".
    // "C:/q/settings.ini" becomes "C:/q/p2/p2settings.ini", and then
    // "C:/q/personal/p2/p2settings.ini" at the next step.
    const QString& s = profile_suffix_;
    if (s == QLatin1String("_nw"))
        return file + QStringLiteral("_nw");
    if (IsBlank(s))
        return file;
    const QString user_part = '/' + user_name_ + '/';
    const QString suffix_part = '/' + s + '/';
    if (const qsizetype at = file.indexOf(user_part); at >= 0) {
        file.replace(at, user_part.size(), suffix_part);
    } else {
        const QFileInfo info(file);
        file = info.path() + '/' + s + '/' + s + info.fileName();
    }
    // A profile folder that is not under "personal" is moved there, so every profile's files end
    // up below "/personal/<suffix>/".
    if (!file.contains(QLatin1String("/personal/"))) {
        const qsizetype at = file.indexOf(suffix_part);
        if (at >= 0)
            file.replace(at, suffix_part.size(), QStringLiteral("/personal/") + s + '/');
    }
    // Only the last folder level is created, readable and writable by the owner alone.
    const QString folder = QFileInfo(file).path();
    if (!QDir(folder).exists())
        QDir().mkdir(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return file;
}

// Builds the "pc" column value that the database store keys settings by. With user "anna", "#"
// gives "anna.", a personal file gives "anna.settings.ini", and any other file gives its bare file
// name. A non-blank profile suffix is appended to each of these.
QString DataModule::table_logical_name(const QString& filename_) const
{
    QString name;
    if (filename_ == QLatin1String("#"))
        name = user_name_ + '.';
    else if (filename_.contains(QLatin1String("personal")))
        name = user_name_ + '.' + QFileInfo(filename_).fileName();
    else
        name = QFileInfo(filename_).fileName();
    if (!IsBlank(profile_suffix_))
        name += profile_suffix_;
    return name;
}

QString DataModule::ini_value(const QString& filename_, const QString& root_, const QString& key_, const QString& value_,
                     IniMode action_)
{
    // Settings live either in ini files or in the settings dataset, and this flag chooses between
    // the two backends.
    if (fileini) {
        QString file = filename_ == QLatin1String("#") ? tempcur + QStringLiteral("settings.ini") : filename_;
        file = ini_profile_file(file);
        // Line breaks travel as "\+" so that a value stays on its line.
        QString value = value_;
        // Both "\r\n" and a lone "\r" are written as "\+". Reading turns "\+" back into a single
        // "\r", so "a\r\nb" is read back as "a\rb".
        value.replace(QStringLiteral("\r\n"), QStringLiteral("\\+")).replace('\r', QStringLiteral("\\+"));
        QString result = IniValue(file, root_, key_, value, action_);
        // Writing returns an empty text, and so does the database branch.
        if (action_ == IniMode::write)
            return QString();
        return result.replace(QStringLiteral("\\+"), QStringLiteral("\r"));
    }

    // All three keys are lower-cased here and compared lower-cased below, so "Main"/"Key" and
    // "main"/"key" are the same setting.
    const QString pc = table_logical_name(filename_).toLower();
    const QString root = root_.toLower();
    const QString key = key_.toLower();
    Dataset& settings = (*this)[datasets::settings];
    if (!settings.active())
        settings.open();
    bool found = false;
    // The scan runs over the rows already loaded and stops at the first match, leaving the dataset
    // on that row for the edit below.
    for (int i = 0; i < settings.record_count(); ++i) {
        if (settings.row_value(i, settings.field_index(QStringLiteral("pc"))).toString().toLower() == pc
            && settings.row_value(i, settings.field_index(QStringLiteral("root"))).toString().toLower() == root
            && settings.row_value(i, settings.field_index(QStringLiteral("key"))).toString().toLower() == key) {
            settings.move_to(i);
            found = true;
            break;
        }
    }
    // A read of a setting that has no row returns the value passed in, which acts as the default.
    if (action_ == IniMode::read)
        return found ? settings.as_string(QStringLiteral("initext")) : value_;
    if (found) {
        settings.edit();
    } else {
        settings.append();
        settings.set_value(QStringLiteral("pc"), pc);
        settings.set_value(QStringLiteral("root"), root);
        settings.set_value(QStringLiteral("key"), key);
        // The user column is filled only once the ERP user has logged in (user_aa starts at -1).
        if (user_aa >= 0)
            settings.set_value(QStringLiteral("user"), user_aa);
    }
    settings.set_value(QStringLiteral("initext"), value_);
    // The post only reaches the dataset's cache; apply_settings later sends the pending rows to
    // the database.
    settings.post();
    return QString();
}

void DataModule::apply_settings()
{
    Dataset& settings = (*this)[datasets::settings];
    // Nothing is done when the settings were never opened or nothing changed.
    if (!settings.active() || !settings.updates_pending())
        return;
    try {
        settings.apply_updates();
    } catch (const std::exception&) {
        // Duplicate rows may stand in the way: collapse them and try once more.
        delete_settings_doubles();
        // The retry happens once; a second failure travels on to the caller.
        settings.apply_updates();
    }
}

void DataModule::delete_settings_doubles()
{
    Dataset& genquery = (*this)[datasets::genquery];
    // The grouping includes initext and user. A triple that is stored twice with different texts
    // therefore yields two groups, ordered by their row count, largest first.
    genquery.execute({
        QStringLiteral("  select count(\"settings\".\"pc\"||\"settings\".\"root\"||\"settings\".\"key\") as CC, \"settings\".\"pc\"||\"settings\".\"root\"||\"settings\".\"key\","),
        QStringLiteral("(select first 1 \"settings\".\"pc\"||\"settings\".\"root\"||\"settings\".\"key\""),
        QStringLiteral(" from \"settings\" as AP2"),
        QStringLiteral("where AP2.\"pc\"||AP2.\"root\"||AP2.\"key\" = \"settings\".\"pc\"||\"settings\".\"root\"||\"settings\".\"key\") as C2"),
        QStringLiteral(",\"pc\",\"initext\",\"root\",\"key\",\"user\""),
        QStringLiteral("from \"settings\""),
        QStringLiteral("group by \"settings\".\"pc\"||\"settings\".\"root\"||\"settings\".\"key\",\"pc\",\"initext\",\"root\",\"key\",\"user\""),
        QStringLiteral("order by CC desc"),
    });
    // Each group replaces every row of its triple by one; the values are bound, so
    // an apostrophe in a key or value cannot break the statement.
    genquery.first();
    // For each group, every row of its triple is deleted and one row is inserted. When a triple
    // has several groups, each later group deletes the row the earlier one inserted, so the last
    // group read leaves the surviving row.
    while (!genquery.eof()) {
        const QVariant pc = genquery.value(QStringLiteral("pc"));
        const QVariant root = genquery.value(QStringLiteral("root"));
        const QVariant key = genquery.value(QStringLiteral("key"));
        const QVariant initext = genquery.value(QStringLiteral("initext"));
        const QVariant user = genquery.value(QStringLiteral("user"));
        // The delete and its insert run inside one unit of work, so a triple is not left without
        // its row between the two statements.
        database_.unit_of_work([&] {
            database_.exec(QStringLiteral("delete from \"settings\" where \"settings\".\"pc\" = ? and \"settings\".\"root\" = ? and \"settings\".\"key\" = ?"),
                           {pc, root, key}, QStringLiteral("genquery2"));
            database_.exec(QStringLiteral("insert into \"settings\" (\"pc\", \"root\", \"key\", \"initext\", \"user\") values (?, ?, ?, ?, ?)"),
                           {pc, root, key, initext, user}, QStringLiteral("genquery2"));
        });
        genquery.next();
    }
}

// ---- numbering and look-ups ---------------------------------------------------------

void DataModule::number_new_row(Dataset& rows)
{
    // The sequence is named after the dataset, so dataset "pelates" draws from "gen_pelates_id";
    // the value goes into the "Aa" key column.
    const qint64 aa = database_.next_sequence_value(QStringLiteral("gen_") + rows.name() + QStringLiteral("_id"));
    rows.set_value(QStringLiteral("Aa"), aa);
}

void DataModule::before_post_stamp(Dataset& rows)
{
    // The stamp uses the local clock of this computer.
    rows.set_value(QStringLiteral("modified"), QDateTime::currentDateTime());
}

bool DataModule::locate_text(Dataset& pinakas, const QString& kleidi, const QString& timh)
{
    // A blank value never runs a query and reports no match.
    if (IsBlank(timh))
        return false;
    QString value = timh;
    // One pair of surrounding apostrophes is dropped, so "'AB12'" is looked up as "AB12".
    if (value.size() >= 2 && value.startsWith('\'') && value.endsWith('\''))
        value = value.mid(1, value.size() - 2);
    // As the column stores it: a character its set lacks could not even be compared.
    value = database_.storable_text(pinakas.declaration().table, kleidi, value);
    QString column = quote_identifier(kleidi);
    // Only the "kvdikos" column is compared this way, and only its ASCII letters are upper-cased.
    if (kleidi.toLower() == QLatin1String("kvdikos")) {
        // Codes match whatever the case of their Latin letters.
        value = AsciiUpper(value);
        column = QStringLiteral("upper(") + column + QLatin1Char(')');
    }
    const CodeMatch match = MatchIgnoringApostrophes(column, QStringLiteral("value"), value);
    pinakas.set_param(QStringLiteral("value"), match.value);
    // The dataset's own statement is replaced by a select on the table of the same name, so after
    // the call it holds just the matching rows.
    pinakas.execute({QStringLiteral("select * from ") + quote_identifier(pinakas.name()), QStringLiteral("where ") + match.condition});
    return pinakas.record_count() > 0;
}

QDateTime DataModule::first_document_time()
{
    Dataset& q = (*this)[datasets::firstdatetimeQ];
    // Closing before opening makes the query run again and read the current data.
    q.close();
    q.open();
    if (q.record_count() > 0 && !q.is_null(QStringLiteral("dt")))
        return q.as_datetime(QStringLiteral("dt"));
    // When no document time exists, the result is a year before now.
    return QDateTime::currentDateTime().addMonths(-12);
}

QString DataModule::db_view_name(const QString& eis) const
{
    // Each part is cut to its length first and then stripped and transliterated, so a part may
    // come out shorter. The sum is 10+7+7+7 = 31, and the final cut keeps the name within 31
    // characters.
    auto piece = [](const QString& text, int length) { return GreekToLatin(StripPunctuation(text.left(length))); };
    return (piece(eis, 10) + piece(user_name_, 7) + piece(ComputerNameText(), 7) + piece(QStringLiteral("quillbay"), 7)).left(31);
}

QString DataModule::change_base(const QString& eis) const
{
    QString out = eis;
    // "metafores_grammes" is first hidden as "metafore_" so that the "metafores" replacement
    // cannot touch it. At the end it is restored with the base appended: with base "_b", it
    // becomes "metafores_grammes_b", while "metafores" becomes "metafores_b".
    out.replace(QStringLiteral("metafores_grammes"), QStringLiteral("metafore_"));
    out.replace(QStringLiteral("metafores"), QStringLiteral("metafores") + base);
    out.replace(QStringLiteral("entoles"), QStringLiteral("entoles") + base);
    out.replace(QStringLiteral("ergasies"), QStringLiteral("ergasies") + base);
    out.replace(QStringLiteral("shmeivseis"), QStringLiteral("shmeivseis") + base);
    out.replace(QStringLiteral("metafore_"), QStringLiteral("metafores_grammes") + base);
    return out;
}

// ---- change history -------------------------------------------------------------

void DataModule::save_change_history(Dataset& proxquery)
{
    if (!record_history)
        return;
    static const QHash<QString, int> types{{QStringLiteral("pelates"), 1}, {QStringLiteral("apouhkh"), 2},
                                           {QStringLiteral("pvlhseis"), 3}, {QStringLiteral("rantevou"), 4}};
    // Only these four datasets keep a history; any other name returns at once.
    const int type = types.value(proxquery.name(), 0);
    if (type == 0)
        return;
    const QVariant id = proxquery.value(QStringLiteral("Aa"));
    Dataset& history = (*this)[datasets::history];
    history.set_param(QStringLiteral("id"), id);
    history.set_param(QStringLiteral("type"), type);
    // The history is read in "Aa" order, so it holds at most the ten oldest rows for this record.
    history.execute({QStringLiteral("select first 10 * from \"history\" hh where hh.\"id\"=:id and hh.\"type\"=:type order by \"Aa\"")});

    std::vector<QString> texts;
    for (int i = 0; i < history.record_count(); ++i)
        texts.push_back(history.row_value(i, history.field_index(QStringLiteral("text"))).toString());

    static const QStringList excluded{QStringLiteral("hmeromhnia"), QStringLiteral("modified"), QStringLiteral("eggrafh"),
                                      QStringLiteral("aa")};
    QString t;
    int stop = -1;
    const auto& fields = proxquery.fields();
    // Each entry is ":<field index>:<text>\r", so entries depend on the field order of the
    // dataset.
    for (int p = 0; p < static_cast<int>(fields.size()); ++p) {
        const FieldDecl& f = fields[p];
        if (!f.visible || excluded.contains(f.name.toLower()))
            continue;
        QString v = proxquery.display_text(p);
        // Compared as the column will hold it: a text its character set cannot
        // hold whole ("MÜLLER" in WIN1253) has not changed from its stored form.
        if (f.kind == FieldKind::Data && proxquery.value(p).typeId() == QMetaType::QString)
            v = database_.storable_text(proxquery.declaration().table, f.name, v);
        if (!IsBlank(v)) {
            // Memo line breaks are encoded as "\+", "\^" and "\#10" so that each field's entry
            // stays a single line ending in "\r".
            if (f.type == FieldType::Float)
                v = FormatPadded(1, 2, false, proxquery.value(p).toDouble());
            else if (f.type == FieldType::Memo)
                v.replace(QStringLiteral("\r\n"), QStringLiteral("\\+")).replace('\r', QStringLiteral("\\^"))
                    .replace('\n', QStringLiteral("\\#10"));
        }
        const QString marker = ':' + QString::number(p) + ':';
        // The newest of the loaded rows that mentions this field, else the oldest.
        stop = texts.empty() ? -1 : 0;
        for (int i = static_cast<int>(texts.size()) - 1; i >= 0; --i)
            if (texts[i].contains(marker)) {
                stop = i;
                break;
            }
        const QString entry = marker + v + '\r';
        // A field is recorded only when its exact entry is absent from the reference row, so t
        // collects just the changed fields. For example, ":3:ABC\r" is skipped when that row
        // already contains it.
        if (stop < 0 || !texts[stop].contains(entry))
            t += entry;
    }
    // No row is written when nothing changed, or when the changes equal the last reference row's
    // text.
    if (t.isEmpty() || (stop >= 0 && t == texts[stop]))
        return;
    history.append();
    history.set_value(QStringLiteral("text"), t);
    history.set_value(QStringLiteral("id"), id);
    history.set_value(QStringLiteral("type"), type);
    history.set_value(QStringLiteral("user"), user_aa);
    history.post();
}

// ---- printed forms ----------------------------------------------------------------

DataModule::FormPath DataModule::print_assignments(const QString& file_, const QString& title)
{
    // The rules are the same for every form format: the extension is the form's own
    // (".fr3" for the ERP's forms, ".html" for this program's templates).
    QString file = file_;
    const qsizetype dot = file.lastIndexOf(QLatin1Char('.'));
    // A name without a dot is treated as a ".fr3" form.
    const QString extension = dot < 0 ? QStringLiteral(".fr3") : file.mid(dot);
    const bool common = file.contains(QStringLiteral("_common") + extension);
    // The language code goes before the first occurrence of the extension: with lang_id "el",
    // "invoice.fr3" becomes "invoice_el.fr3".
    const auto language_name = [&](QString name) {
        const qsizetype at = name.indexOf(extension);
        if (at >= 0)
            name.replace(at, extension.size(), '_' + lang_id + extension);
        return name;
    };
    file = language_name(file);
    QString remembered;
    FormPath result;
    result.path = cur + QStringLiteral("forms/") + file;
    if (!QFileInfo::exists(result.path)) {
        // A missing "_common" form falls back to the shared "common" template in the same
        // language. The requested name is kept so that an edited copy still gets that name.
        if (common) {
            remembered = file;
            file = language_name(QStringLiteral("common") + extension);
        }
        result.path = resource_file(QStringLiteral("forms/templates/") + file);
        result.from_templates = true;
        // Neither the program folder nor an installed copy has it: the one built
        // into the program, when it has one (the windows' resources).
        const QString built_in = QStringLiteral(":/forms/templates/") + file;
        // The built-in copy is used only when the template file is missing too.
        if (!QFileInfo::exists(result.path) && QFileInfo::exists(built_in))
            result.path = built_in;
    }
    if (title == QLatin1String("edit")) {
        // The operator edits a private copy; an existing one is never overwritten.
        const QString own = cur + QStringLiteral("forms/") + (remembered.isEmpty() ? file : remembered);
        if (!QFileInfo::exists(own)) {
            // The copy is always made from the template file on disk, not from the built-in
            // resource. An existing private copy is kept as it is.
            QDir().mkpath(cur + QStringLiteral("forms"));
            QFile::copy(resource_file(QStringLiteral("forms/templates/") + file), own);
        }
        result.path = own;
    }
    return result;
}

}  // namespace qb
