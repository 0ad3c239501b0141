# Writes the page's service worker, sw.js, into DIR from TEMPLATE: its version is a hash of the
# FILES (their names between commas) as they are in DIR now, and it keeps them all (and the folder's address, the page). The
# file is rewritten only when it changes, so that the browser sees a new version only for a new
# build of the page. Run with cmake -P; a file not there yet (the module before its first link)
# is left out of the hash, and the run after the link writes the full one.
string(REPLACE "," ";" FILES "${FILES}")
set(hashes "")
set(listed "'./'")
foreach(file IN LISTS FILES)
  if(EXISTS ${DIR}/${file})
    file(SHA256 ${DIR}/${file} hash)
    string(APPEND hashes "${file} ${hash}\n")
  endif()
  string(APPEND listed ", '${file}'")
endforeach()
string(SHA256 version "${hashes}")
string(SUBSTRING ${version} 0 16 KESTRUNE_WEB_VERSION)
set(KESTRUNE_WEB_FILES ${listed})
configure_file(${TEMPLATE} ${DIR}/sw.js @ONLY)
