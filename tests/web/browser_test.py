#!/usr/bin/python3
"""A judge scores on a phone-sized page in Debian's headless chromium: log in,
open a task, choose a level on every element, save, see the object marked;
then the administrator changes the project while the judge ticks the next
object, the page reloads the sheet by itself keeping his choices, and his
second press of 保存 stores them.  The choices are read back through the
scoring library itself.

usage: browser_test.py APP_DIR [--server-file FILE]"""
import ctypes
import os
import re
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By
from selenium.webdriver.support import expected_conditions as seen
from selenium.webdriver.support.ui import WebDriverWait

JUDGE = "8003"  # the demo's last judge, who has objects left to score


class RwList(ctypes.Structure):
    _fields_ = [("count", ctypes.c_int), ("items", ctypes.POINTER(ctypes.c_char_p))]


def call_list(library, name, *args):
    export = getattr(library, name)
    export.restype = ctypes.POINTER(RwList)
    export.argtypes = [ctypes.c_char_p] * len(args)
    answer = export(*[a.encode() for a in args])
    items = [answer.contents.items[i].decode() for i in range(answer.contents.count)]
    library.rw_list_free(answer)
    return items


def call_int(library, name, *args):
    export = getattr(library, name)
    export.restype = ctypes.c_int
    return export(*args)


def as_list(items):
    array = (ctypes.c_char_p * len(items))(*[i.encode() for i in items])
    return RwList(len(items), array), array


def change_project(app, project, judge):
    """The administrator saves the project again as it is, as the editor
    would: its revision moves on."""
    prj = ctypes.CDLL(os.path.join(app, "Sbin", "prj.so"))
    sco = ctypes.CDLL(os.path.join(app, "Sbin", "sco.so"))
    projects = call_list(prj, "Get_prj_Bydata", "", "1")
    name = next(projects[i + 1] for i in range(0, len(projects), 3) if projects[i] == project)
    template = call_list(sco, "Get_sco_task", project, judge)[3]
    export = prj.Get_prj_emp_prjid
    export.restype = ctypes.POINTER(RwList)
    export.argtypes = [ctypes.c_char_p, ctypes.c_int, ctypes.c_char_p]
    members = []
    for selector in (0, 1):
        answer = export(project.encode(), selector, b"1")
        members.append([answer.contents.items[i].decode() for i in range(answer.contents.count)])
        prj.rw_list_free(answer)
    objects, judges = members[0][0::2], list(zip(members[1][0::2], members[1][1::2]))
    # The seed's weights: equal shares, the first judge carrying what is left over.
    share = 100 // len(judges)
    assignments = [obj + "=" + ",".join("%s|%s|%d" % (n, i, 100 - share * (len(judges) - 1) if k == 0 else share)
                                         for k, (i, n) in enumerate(judges)) for obj in objects]
    revision = call_int(prj, "Get_prj_rev", project.encode(), b"1")
    listed, _items = as_list(assignments)
    none, _none = as_list([])
    save = prj.I_save_prj_rev
    save.restype = ctypes.c_int
    save.argtypes = [ctypes.c_char_p] * 4 + [ctypes.POINTER(RwList), ctypes.c_int, ctypes.POINTER(RwList)]
    answer = save(name.encode(), template.encode(), project.encode(), b"1", ctypes.byref(listed), revision,
                  ctypes.byref(none))
    assert answer == 1, "the administrator's save answered %d" % answer
    assert call_int(prj, "Get_prj_rev", project.encode(), b"1") == revision + 1


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def fresh_database(scratch, server_file):
    if not server_file:
        return os.path.join(scratch, "Gw_db.db"), None
    url = open(server_file).read().strip()
    name = "rwbrowser_%d" % os.getpid()
    subprocess.run(["psql", url, "-qc", "CREATE DATABASE " + name], check=True)
    return re.sub(r"/postgres(\?|$)", "/" + name + r"\1", url), (url, name)


def main():
    app = os.path.abspath(sys.argv[1])
    server_file = sys.argv[3] if len(sys.argv) > 3 and sys.argv[2] == "--server-file" else None
    scratch = tempfile.mkdtemp(prefix="rw-browser-")
    database, created = fresh_database(scratch, server_file)
    env = dict(os.environ, RANKWISE_DB=database)
    server = None
    driver = None
    try:
        subprocess.run([os.path.join(app, "rankwise-seed"), "-o", "4", "-j", "3"], env=env, check=True,
                       stdout=subprocess.DEVNULL)
        port = free_port()
        server = subprocess.Popen([os.path.join(app, "rankwise-web"), "--listen", "127.0.0.1:%d" % port],
                                  env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        address = server.stdout.readline().split()[-1]
        assert address == "http://127.0.0.1:%d/" % port, address

        options = webdriver.ChromeOptions()
        options.binary_location = "/usr/bin/chromium"
        for flag in ("--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
                     "--disable-background-networking", "--disable-component-update", "--disable-sync",
                     "--disable-dev-shm-usage", "--window-size=375,667",
                     "--user-data-dir=" + os.path.join(scratch, "profile")):
            options.add_argument(flag)
        # A phone's viewport: the window alone cannot be made that narrow.
        options.add_experimental_option("mobileEmulation", {
            "deviceMetrics": {"width": 375, "height": 667, "pixelRatio": 2, "touch": True}})
        driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)
        wait = WebDriverWait(driver, 20)
        driver.get(address)
        width = driver.execute_script("return window.innerWidth")
        assert width <= 400, "a phone-sized viewport, not %d" % width

        wait.until(seen.visibility_of_element_located((By.ID, "account"))).send_keys(JUDGE)
        driver.find_element(By.ID, "password").send_keys("1")
        shot(driver, "web-login")
        driver.find_element(By.CSS_SELECTOR, "#login-form button").click()

        task = wait.until(seen.element_to_be_clickable((By.CSS_SELECTOR, "#task-list .task")))
        shot(driver, "web-tasks")
        project = task.get_attribute("data-project")
        task.click()
        wait.until(seen.visibility_of_element_located((By.ID, "sheet-view")))
        current = wait.until(seen.presence_of_element_located((By.CSS_SELECTOR, "#object-list .current")))
        obj = current.get_attribute("data-object")
        assert "saved" not in current.get_attribute("class"), "the sheet opens on an object not yet saved"

        chosen = []
        for element in driver.find_elements(By.CSS_SELECTOR, "#elements .element"):
            level = element.find_elements(By.CSS_SELECTOR, ".level")[-1]
            driver.execute_script("arguments[0].scrollIntoView({block: 'center'})", level)
            level.click()
            chosen.append(level.get_attribute("data-level"))
        wait.until(lambda d: d.find_element(By.ID, "object-total").text not in ("", "—"))
        shot(driver, "web-sheet")
        driver.find_element(By.ID, "save").click()
        wait.until(seen.text_to_be_present_in_element((By.ID, "sheet-message"), "已保存"))
        marked = driver.find_element(By.CSS_SELECTOR, '#object-list button[data-object="%s"]' % obj)
        assert "saved" in marked.get_attribute("class"), "the saved object is marked"
        total = driver.find_element(By.ID, "object-total").text
        shot(driver, "web-saved")

        # What the library holds now is what the judge chose.
        os.environ["RANKWISE_DB"] = database
        emp = ctypes.CDLL(os.path.join(app, "Sbin", "emp.so"))
        sco = ctypes.CDLL(os.path.join(app, "Sbin", "sco.so"))
        judge = call_list(emp, "Get_user_logid", JUDGE)[0]

        def stored_levels(of):
            stored = call_list(sco, "Get_pg_Lj_Bydata", project, judge, "1")
            return ([stored[i + 3] for i in range(0, len(stored), 5) if stored[i] == of],
                    sum(int(stored[i + 4]) for i in range(0, len(stored), 5) if stored[i] == of))

        levels, points = stored_levels(obj)
        assert levels == chosen, (levels, chosen)
        assert str(points) == total, (points, total)

        # The next object, ticked while the administrator changes the project.
        driver.find_element(By.ID, "next").click()
        current = wait.until(lambda d: d.find_element(By.CSS_SELECTOR, "#object-list .current"))
        second = current.get_attribute("data-object")
        assert second != obj, "the next object is shown"
        ticked = []
        for element in driver.find_elements(By.CSS_SELECTOR, "#elements .element"):
            level = element.find_elements(By.CSS_SELECTOR, ".level")[0]
            driver.execute_script("arguments[0].scrollIntoView({block: 'center'})", level)
            level.click()
            ticked.append(level.get_attribute("data-level"))
        before = stored_levels(second)[0]
        change_project(app, project, judge)
        driver.find_element(By.ID, "save").click()
        wait.until(seen.text_to_be_present_in_element((By.ID, "sheet-message"), "已重新载入"))
        shot(driver, "web-reloaded")
        pressed = [b.get_attribute("data-level")
                   for b in driver.find_elements(By.CSS_SELECTOR, '#elements .level[aria-pressed="true"]')]
        assert pressed == ticked, "the choices survive the reload: %s %s" % (pressed, ticked)
        assert stored_levels(second)[0] == before, "nothing stored on the changed project"
        driver.find_element(By.ID, "save").click()
        wait.until(seen.text_to_be_present_in_element((By.ID, "sheet-message"), "已保存"))
        assert stored_levels(second)[0] == ticked, (stored_levels(second), ticked)
        bar = driver.find_element(By.ID, "object-total")
        assert bar.is_displayed() and bar.text not in ("", "—"), "the total stays in view"
        shot(driver, "web-saved-again")
        print("browser test: %s saved %d levels of object %s (total %s), then object %s again after the project "
              "changed, at %d px" % (JUDGE, len(levels), obj, total, second, width))
    finally:
        if driver:
            driver.quit()
        if server:
            server.send_signal(signal.SIGTERM)
            code = server.wait(timeout=20)
            assert code == 0, "the server ended with %d" % code
        if created:
            subprocess.run(["psql", created[0], "-qc", "DROP DATABASE %s WITH (FORCE)" % created[1]])
        shutil.rmtree(scratch, ignore_errors=True)


def shot(driver, name):
    folder = os.environ.get("RW_SCREENSHOT_DIR")
    if folder:
        os.makedirs(folder, exist_ok=True)
        driver.save_screenshot(os.path.join(folder, name + ".png"))


if __name__ == "__main__":
    main()
