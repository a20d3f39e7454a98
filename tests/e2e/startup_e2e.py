"""Starting and ending the station as a clerk meets it: the README's run command on a new
checkout up to the login window, the window's close box ending the program with status 0 and
the embedded database whole in its file, and a damaged database or a read-only program folder
ending the start with one message that names the file."""
import os
import shutil
import subprocess
import tempfile

from desktop import Station, Failure, log, answer, first_login, screenshot, fresh_home, close_window, run, all_texts

MAIN = "Tovarin Kapı Kart Bas"


def expect_clean_exit(st, home):
    code = st.wait_exit()
    if code != 0:
        raise Failure(f"the program ended with status {code}")
    wal = os.path.join(home, "DB", "TOVARIN.db-wal")
    if os.path.exists(wal) and os.path.getsize(wal) > 0:
        raise Failure(f"the write-ahead log was left beside the database ({os.path.getsize(wal)} bytes)")


def readme_run(args):
    """scripts/run of a new checkout (its scripts, no build folder of its own; the build is
    the one under test) on a new program folder: demo hotel, login window, first login."""
    checkout = tempfile.mkdtemp(prefix="tovarin-e2e-checkout-")
    home = fresh_home("tovarin-e2e-run-")
    try:
        shutil.copytree(os.path.join(args.source, "scripts"), os.path.join(checkout, "scripts"))
        env = {"TOVARIN_BUILD_DIR": os.path.dirname(args.bin), "LOCKSIM_DIR": os.path.join(home, "cards")}
        st = Station(os.path.join(checkout, "scripts", "run"), home, env=env)
        try:
            st.window("Pirvo Login", timeout=240)
            log("scripts/run shows the login window")
            first_login(st, "KAPI2024")
            st.window(MAIN)
            if not os.path.exists(os.path.join(home, "LockSDK.so")):
                raise Failure("scripts/run did not put the encoder library into the program folder")
            close_window(MAIN)
            expect_clean_exit(st, home)
            log("the close box ends the program with status 0, the database folded back")
        finally:
            st.close()
    finally:
        if not args.keep:
            shutil.rmtree(checkout, ignore_errors=True)
            shutil.rmtree(home, ignore_errors=True)


def demo_home(args, prefix):
    home = fresh_home(prefix)
    subprocess.run([os.path.join(args.bin, "tovarin-demo"), home], check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=dict(os.environ, TOVARIN_HOME=home))
    return home


def expect_one_message(st, contains, names, shot):
    """The start ends with one message naming the file; no login, no main window."""
    box, texts = st.message(contains, timeout=60)
    text = "\n".join(texts)
    if names not in text:
        raise Failure(f"the message does not name {names}: {texts}")
    others = [t for t in st.titles() if t != box.name]
    if others or len([w for w in st.shown()]) != 1:
        raise Failure(f"more than the one message is open: {st.titles()}")
    screenshot(box.name, shot)
    answer(box, "Tamam")
    code = st.wait_exit()
    if code == 0:
        raise Failure("a start that failed ended with status 0")
    return code


def damaged_database(args):
    # Pages near the front hold the catalog (the first statement fails); pages further on hold
    # the settings rows (every setting read fails).
    for first_page in (1, 16):
        home = demo_home(args, "tovarin-e2e-damaged-")
        try:
            database = os.path.join(home, "DB", "TOVARIN.db")
            with open(database, "r+b") as f:
                f.seek(first_page * 4096)
                f.write(os.urandom(8 * 4096))
            st = Station(os.path.join(args.bin, "tovarin"), home)
            try:
                code = expect_one_message(st, "Veritabanı dosyası bozuk", database,
                                          os.path.join(args.shots, f"e2e-damaged-database-{first_page}.png"))
                log(f"damaged from page {first_page}: one message naming the file, status {code}")
            finally:
                st.close()
        finally:
            if not args.keep:
                shutil.rmtree(home, ignore_errors=True)


def read_only_folder(args):
    """The program folder mounted read-only (a private mount namespace, so no root rights on
    the folder count)."""
    probe = subprocess.run(["unshare", "-rm", "true"], capture_output=True)
    if probe.returncode != 0:
        log("read-only folder: skipped, no private mount namespace here")
        return
    home = demo_home(args, "tovarin-e2e-readonly-")
    try:
        binary = os.path.join(args.bin, "tovarin")
        st = Station("unshare", home, args=["-rm", "sh", "-c", 'mount --bind -o ro "$0" "$0" && exec "$1"', home, binary])
        try:
            code = expect_one_message(st, "yazılamıyor", home, os.path.join(args.shots, "e2e-read-only-folder.png"))
            log("read-only program folder: one message naming it, status", code)
        finally:
            st.close()
    finally:
        if not args.keep:
            shutil.rmtree(home, ignore_errors=True)


def main(args):
    readme_run(args)
    damaged_database(args)
    read_only_folder(args)


if __name__ == "__main__":
    run(main)
