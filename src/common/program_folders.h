#pragma once
// Where the program keeps its files. A copy run from its build or unpacked
// folder keeps everything in the executable's folder (or the --home folder). An
// installed copy (executable in <prefix>/bin with <prefix>/share/quillbay beside
// it) never writes beside its executable: without --home its program folder is
// the user's configuration folder, and the read-only resources (language files,
// print templates, images) come from <prefix>/share/quillbay.

#include <QString>

namespace qb {

struct ProgramFolders {
    QString cur;             // settings, personal folders, SQL copies; ends with "/"
    QString shared;          // resources of an installed copy, ending with "/"; empty otherwise
    bool per_user = false;   // cur is the user's own configuration folder

    // A read-only resource such as "language/lookupvalues_el.xml": the program
    // folder's own copy when there is one (an operator may replace a file), else
    // the installed one, else the path in the program folder.
    QString resource(const QString& relative) const;
};

// program_file is the executable's full path, home the --home folder or empty.
ProgramFolders program_folders(const QString& program_file, const QString& home);

// A user's personal folder in the program folder cur (ending with "/"): the
// outbox, the history and the user's own settings; ends with "/".
QString PersonalFolder(const QString& cur, const QString& user);

// $XDG_CONFIG_HOME + "/quillbay/" when that variable holds an absolute path,
// else ~/.config/quillbay/.
QString UserConfigurationFolder();

}  // namespace qb
