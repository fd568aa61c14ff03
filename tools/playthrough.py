#!/usr/bin/env python3
"""Plays Factory Town from a fresh save to the first Computer, headless, and writes the
commands it played.

The game runs under the headless driver (`factorytown --headless --script -`); this
script plays it as a player would, by driver commands only: taps, calls, `clock add` to
let jobs and calendar days pass, `state` and `save` to look at the warehouse and the
sites. It never edits the save. Every command it sends goes to the written script
(WORK/playthrough.txt), so the same playthrough can be replayed with `--script`.

The plan: the tutorial first, then the first site of every product in an order the
production tree allows, a few warehouse expansions and spare sites of the raw materials,
the attendance items from the calendar and the first of them from the cash shop (paid with
calendar and reward-ad cash), and at the end the first Computer collected, which shows the
closing message.

The recipes, the build costs, the calendar and the shop's offers are the game's own: a run of
the game prints them (`tables`) before the play, so the plan follows the game when they change.
"""

import argparse
import json
import math
import os
import struct
import subprocess
import sys
import tempfile
import threading

FRAMES_PER_PASS = 6  # a site's task runs every 0.1 s
SETTLE_FRAMES = 60   # a clock reply (every 0.3 s) plus six passes
CALENDAR_DAYS = 28
CALENDAR_LOCK = 86400
WAREHOUSE_GOAL = 150
ROOM_KEPT = 6  # for a calendar day
RAW_BATCH = 18  # raw materials made ahead of their users, per site
# More sites of the raw materials and Fire, which every later product needs most of: fewer
# rounds of waiting. Built once the warehouse has grown.
SPARE_COPIES_AFTER = 9
SPARE_COPIES = [(1, 2), (1, 3), (5, 2), (3, 2), (6, 2), (1, 4), (2, 2)]  # expanded to this size as coins allow


class PlayError(Exception):
    pass


def f32(v):
    return struct.unpack("f", struct.pack("f", v))[0]


# ---------------------------------------------------------------------------
# The game's tables, as the game prints them.

def read_tables(binary, settings=None):
    """The game's `tables` line, from a run of its own on a throw-away save."""
    with tempfile.TemporaryDirectory(prefix="playthrough-tables-") as tmp:
        args = [binary, "--headless", "--save", os.path.join(tmp, "save.db"), "--script", "-"]
        if settings:
            args += ["--settings", settings]
        try:
            run = subprocess.run(args, input="tables\n", capture_output=True, text=True, timeout=120)
        except (OSError, subprocess.TimeoutExpired) as e:
            raise PlayError(f"the game's tables: {e}") from None
    errors = [line for line in run.stderr.splitlines() if line.startswith("error:")]
    if run.returncode != 0 or errors:
        raise PlayError(f"the game's tables: exit status {run.returncode}: {errors[:3]}")
    lines = run.stdout.splitlines()
    try:
        return json.loads(lines[-1])
    except (IndexError, ValueError) as e:
        raise PlayError(f"the game's tables: no JSON line ({e})") from None


def read_catalogue(tables):
    """Item id -> dict(name, time, price, needs [(id, count)], build [id, id])."""
    items = {}
    for row in tables["items"]:
        needs = [(i, n) for i, n in row["needs"] if n > 0 and i > 0]
        items[row["id"]] = {"name": row["name"], "time": row["time"], "price": row["price"], "needs": needs,
                            "build": list(row["build"])}
    if len(items) < 48:
        raise PlayError(f"the game's catalogue has {len(items)} rows")
    return items


def read_sites(tables):
    """(product, copy) -> (x, y, z) of the site's build offer."""
    sites = {(row["product"], row["copy"]): tuple(row["cost"]) for row in tables["sites"]}
    if len(sites) < 103:
        raise PlayError(f"the game has {len(sites)} sites")
    return sites


def read_calendar(tables):
    """The calendar's days in order: (item id or 0 for cash, amount)."""
    days = [(day["item"], day["amount"]) for day in tables["calendar"]]
    if len(days) != CALENDAR_DAYS:
        raise PlayError(f"the game's calendar has {len(days)} days")
    return days


def read_shop(tables):
    """Item id -> (offer name, cash price) of the cash shop's item offers."""
    shop = {}
    for offer in tables["shop"]:
        if offer["item"] and offer["item"] not in shop:
            shop[offer["item"]] = (offer["name"], offer["price"])
    if not shop:
        raise PlayError("the game's cash shop offers no items")
    return shop


# ---------------------------------------------------------------------------
# The game under the headless driver.

class Game:
    def __init__(self, binary, save, out, settings=None, verbose=False):
        args = [binary, "--headless", "--save", save, "--script", "-"]
        if settings:
            args += ["--settings", settings]
        self.proc = subprocess.Popen(args, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=subprocess.PIPE, text=True, bufsize=1)
        self.out = out
        self.verbose = verbose
        self.errors = []
        self.sent = 0
        self._err = threading.Thread(target=self._read_errors, daemon=True)
        self._err.start()

    def _read_errors(self):
        for line in self.proc.stderr:
            line = line.rstrip("\n")
            if line.startswith("error:"):
                self.errors.append(line)
            if self.verbose:
                print("game:", line, file=sys.stderr)

    def send(self, line, comment=None):
        self.out.write(line + (f"  # {comment}" if comment else "") + "\n")
        self.proc.stdin.write(line + "\n")
        self.sent += 1

    def ask(self, line):
        """A command that prints one JSON line."""
        self.send(line)
        self.proc.stdin.flush()
        reply = self.proc.stdout.readline()
        if not reply:
            raise PlayError(f"the game stopped after {self.sent} commands: {self.errors[-3:]}")
        if self.errors:
            raise PlayError("the game refused a command: " + "; ".join(self.errors[:3]))
        return json.loads(reply)

    def note(self, text):
        self.out.write(f"# {text}\n")
        if self.verbose:
            print(text, file=sys.stderr)

    def quit(self):
        self.send("quit")
        self.proc.stdin.close()
        rc = self.proc.wait(timeout=120)
        self._err.join(timeout=5)
        return rc


# ---------------------------------------------------------------------------
# The player.

def tree_order(items, sites):
    """Products 1..38, each after the products its site is built with and those its
    jobs need (the attendance items come from the calendar), lowest id first."""
    deps = {}
    for p in sites:
        d = set(i for i, _ in items[p]["needs"]) | set(b for b in items[p]["build"] if b)
        deps[p] = {i for i in d if i in sites and i != p}
    order, done = [], set()
    while len(order) < len(sites):
        ready = sorted(p for p in sites if p not in done and deps[p] <= done)
        if not ready:
            raise PlayError("the production tree has a cycle")
        order.append(ready[0])
        done.add(ready[0])
    return order


class Player:
    def __init__(self, game, items, sites, calendar, shop):
        self.g = game
        self.shop = shop
        self.bought = False
        self.items = items
        self.offers = sites
        self.sites = sorted({p for p, _ in sites})
        self.calendar = calendar
        self.order = tree_order(items, self.sites)
        # Coins per job made, for choosing what to make for selling.
        self.jobs = {}
        for p in self.order:
            self.jobs[p] = 1 + sum(n * self.jobs.get(i, 1) for i, n in items[p]["needs"])

    # --- looking
    def read(self):
        st = self.g.ask("state")
        sv = self.g.ask("save")
        self.stock = list(st["item"])
        self.count = list(st["count"])
        self.fcount = list(st["fcount"])
        self.locks = list(st["locks"])
        self.money = sv.get("money", 0)
        self.cash = sv.get("cash", 0)
        self.all = sv.get("all", 0)
        self.size = sv.get("size", 0)
        self.award = sv.get("award", 0)
        self.award_count = sv.get("awardCount", 0)
        self.end_count = sv.get("endCount", 0)
        self.score = sv.get("score", 0)

    @staticmethod
    def slot(p, copy=1):
        return 4 * (p - 1) + copy

    def built(self, p, copy=1):
        return self.locks[self.slot(p, copy)] == 1

    def copies(self, p):
        """The slots of the product's built sites, with their copy numbers."""
        return [(c, self.slot(p, c)) for c in range(1, 5) if (p, c) in self.offers and self.built(p, c)]

    def held(self, p):
        """Units of the product its sites hold: queued and finished."""
        return sum(self.count[s] + self.fcount[s] for _, s in self.copies(p))

    # --- the tutorial
    def tutorial(self):
        g = self.g
        g.note("the tutorial's twelve steps")
        for line in ["clock set 2026 3 1 9 0 0", "frames 3", "tap StartClick", "frames 1",
                     "tap Factory1_1", "frames 1", "tap MainCanvas/factory/0/7", "frames 1",
                     "seconds 6", "frames 3", "tap Line1F", "frames 8", "tap MainCanvas/factory/0/1",
                     "frames 1", "tap WarehouseOpen", "frames 1", "tap Slot1.1", "frames 1",
                     "tap Selling", "frames 1", "tap warehouse/Box/Closes", "frames 1",
                     "tap Factory1_2", "frames 1", "tap MainCanvas/unlock/Box/Close_2", "frames 1",
                     "tap TutorialFinal", "frames 40"]:
            g.send(line)
        t = g.ask("show tutorial12")
        if t["visible"]:
            raise PlayError("the tutorial did not end")
        self.read()

    # --- the calendar and the shop
    def take_calendar_day(self):
        """Takes the next calendar day when it is due and there is room."""
        if self.award != 0 or self.award_count >= CALENDAR_DAYS or self.all >= self.size:
            return False
        day = self.award_count + 1
        g = self.g
        if not g.ask("show dailyPanel")["active"]:
            g.send("tap Open_2")
        g.send(f"tap Day{day}", f"calendar day {day}")
        g.send("frames 1")
        g.send("tap dailyPanel/Box/Closes")
        self.read()
        if self.award_count != day:
            raise PlayError(f"calendar day {day} was not taken")
        return True

    def watch_ads(self, n):
        g = self.g
        g.note(f"{n} reward ads for cash")
        for _ in range(n):
            g.send("ad loaded")
            g.send("frames 1")
            g.send("tap ShowRewardAd")
            for notice in ("opening", "started", "reward", "closed"):
                g.send(f"ad {notice}")
                g.send("frames 1")
        self.read()

    def buy_from_shop(self, item):
        """Buys one unit of an attendance item from the cash shop, with cash from the
        calendar and from reward ads."""
        offer = self.shop.get(item)
        if offer is None:
            raise PlayError(f"the cash shop does not sell item {item}")
        name, price = offer
        if self.cash < price:
            self.watch_ads(price - self.cash)
        g = self.g
        before = self.stock[item]
        g.note(f"{self.items[item]['name']} from the cash shop for {price} cash")
        for line in ["tap CashShopOpen", "tap ItemOpen", f"tap {name}", "tap Buy", "frames 1",
                     "tap cashShop/Box/Closes", f"frames {FRAMES_PER_PASS + 1}"]:
            g.send(line)
        self.read()
        if self.stock[item] != before + 1:
            raise PlayError(f"item {item} was not bought from the cash shop")

    # --- the warehouse
    def expand(self):
        g = self.g
        size = self.size
        g.note(f"the warehouse from {size} to {size + 20}")
        for line in ["tap WarehouseOpen", "tap warehouse/Box/ExpendShop", "tap ExpandMoneyReal",
                     "tap ExpendingMoney", "frames 1"]:
            g.send(line)
        self.close_if_open("warehouseShop")
        self.close_if_open("warehouse")
        g.send(f"frames {FRAMES_PER_PASS + 1}")
        self.read()
        if self.size != size + 20:
            raise PlayError(f"the warehouse stayed at {self.size}")

    def close_if_open(self, dialog):
        if self.g.ask(f"show {dialog}")["active"]:
            self.g.send(f"tap {dialog}/Box/Closes")

    def expand_price(self):
        return 50 * ((self.size - 50) // 20 + 1)

    def sell(self, item, n):
        """Sells `n` units of `item` from the warehouse."""
        g = self.g
        n = min(n, self.stock[item])
        if n <= 0:
            return
        g.send("tap WarehouseOpen")
        g.send("frames 1")
        icon = f"ItemIcons/{item}"
        cell = next(((r, c) for r in range(1, self.rows + 1) for c in range(1, self.columns + 1)
                     if g.ask(f"show Slot{r}.{c}/0").get("sprite") == icon), None)
        if not cell:
            raise PlayError(f"no warehouse cell shows item {item}")
        before, left = self.money, self.stock[item] - n
        g.send(f"call Slot{cell[0]}.{cell[1]}.Onclick", f"sell {n} {self.items[item]['name']}")
        g.send("frames 1")
        # The dialog's quantity starts at 1 and each step of its plus button adds 0.3 in
        # single precision; the whole part is sold.
        steps, x = 0, f32(1.0)
        while int(x) < n:
            x, steps = f32(x + f32(0.3)), steps + 1
        for _ in range(steps):
            g.send("call Sells.Plus")
        g.send("frames 1")
        shown = g.ask("show sellsText").get("text")
        if shown != f"{n}/{self.stock[item]}":
            raise PlayError(f"the sell dialog shows {shown} where {n}/{self.stock[item]} was meant")
        g.send("tap Selling")
        g.send("frames 2")
        self.close_if_open("warehouse")
        g.send(f"frames {FRAMES_PER_PASS + 1}")
        self.read()
        if self.stock[item] != left or self.money != before + n * self.items[item]["price"]:
            raise PlayError(f"selling {n} of item {item}: stock {self.stock[item]}, coins {before} -> {self.money}")

    # --- sites
    def build(self, p, copy):
        g = self.g
        g.send(f"tap Factory{p}_{copy}", f"build {self.items[p]['name']} site {copy}")
        g.send("tap unlock/0/10")
        g.send("frames 1")
        self.read()
        if not self.built(p, copy):
            b1, b2 = self.items[p]["build"]
            raise PlayError(f"Factory{p}_{copy} was not built: {self.stock[b1]} of item {b1}, {self.stock[b2]} of item "
                            f"{b2}, {self.money} coins, warehouse {self.all}/{self.size}")

    def collect_all(self):
        """Collects the finished units of every site, as far as the warehouse has room."""
        room = self.size - self.all
        collected = False
        for p, c, s in ((p, c, s) for p in self.order for c, s in self.copies(p)):
            if self.fcount[s] <= 0 or room <= 0:
                continue
            n = min(self.fcount[s], room)
            g = self.g
            g.send(f"tap Factory{p}_{c}")
            g.send(f"frames {FRAMES_PER_PASS + 1}")  # the output lines fill one a frame
            for k in range(1, n + 1):
                g.send(f"tap Line{k}F")
            g.send("tap factory/0/1")
            room -= n
            collected = True
        if collected:
            self.g.send(f"frames {FRAMES_PER_PASS + 1}")  # the warehouse count follows
            self.read()

    def queue(self, p, copy, jobs):
        g = self.g
        g.send(f"tap Factory{p}_{copy}")
        for _ in range(jobs):
            g.send("tap factory/0/7")
        g.send("tap factory/0/1")

    # --- planning
    def shortfall(self, want):
        """Units still to make per product so that `want` (id -> units) is in stock,
        counting what the sites hold, expanded down the tree."""
        have = {p: self.stock[p] + self.held(p) for p in self.order}
        for i in range(len(self.stock)):
            have.setdefault(i, self.stock[i])
        need = dict(want)
        make = {}
        for p in reversed(self.order):  # every product before its ingredients
            n = need.get(p, 0) - have.get(p, 0)
            if n <= 0:
                continue
            make[p] = n
            for i, k in self.items[p]["needs"]:
                need[i] = need.get(i, 0) + n * k
        missing = {i: need[i] - have.get(i, 0) for i in need if i not in self.sites and need[i] > have.get(i, 0)}
        return make, missing

    def cash_crop(self):
        """The built product whose whole chain is built that brings the most coins a job."""
        best, best_rate = None, 0
        for p in self.order:
            if not self.built(p) or p >= 32:
                continue
            chain, todo = set(), [p]
            while todo:
                q = todo.pop()
                for i, _ in self.items[q]["needs"]:
                    if i not in chain:
                        chain.add(i)
                        todo.append(i)
            if not all(i in self.sites and self.built(i) for i in chain):
                continue
            rate = self.items[p]["price"] / self.jobs[p]
            if rate > best_rate:
                best, best_rate = p, rate
        return best

    def run_cycle(self, make, want):
        """One round: collect, queue what is to be made as far as the stock allows, let the
        time pass, collect again."""
        self.collect_all()
        stock = list(self.stock)
        longest = 0
        queued_any = False
        # Every unit made ends in the warehouse: what is there and what the sites hold must
        # fit, with room left for a calendar day. Only jobs without inputs add units.
        future = self.all + sum(self.held(p) for p in self.order)
        room = self.size - ROOM_KEPT - future
        for p in reversed(self.order):  # products first: they take their inputs first
            n = make.get(p, 0)
            if not self.items[p]["needs"]:
                # A raw material is made a batch a site ahead of its users, not all at
                # once, so that one of them does not fill the warehouse while another is
                # missing.
                ahead = self.stock[p] + self.held(p) - want.get(p, 0)
                n = min(n, RAW_BATCH * len(self.copies(p)) - ahead)
            grows = 1 - sum(k for _, k in self.items[p]["needs"])
            for c, s in self.copies(p):
                jobs = min(n, 6 - self.count[s])
                for i, k in self.items[p]["needs"]:
                    jobs = min(jobs, stock[i] // k)
                if grows > 0:
                    jobs = min(jobs, max(room, 0) // grows)
                if jobs <= 0:
                    continue
                for i, k in self.items[p]["needs"]:
                    stock[i] -= jobs * k
                room -= jobs * grows
                n -= jobs
                self.queue(p, c, jobs)
                queued_any = True
                longest = max(longest, self.items[p]["time"] * (self.count[s] + jobs))
        running = [(p, s) for p in self.order for _, s in self.copies(p) if self.count[s] > 0]
        waiting = any(self.fcount[s] > 0 for p in self.order for _, s in self.copies(p))
        if not queued_any and not running and not waiting:
            return False
        for p, s in running:
            longest = max(longest, self.items[p]["time"] * self.count[s])
        self.g.send(f"clock add {longest + 1}")
        self.g.send(f"frames {SETTLE_FRAMES}")
        self.read()
        self.collect_all()
        return True

    def gather(self, want, coins, what):
        """Makes and sells until `want` is in stock and `coins` in hand."""
        for _ in range(100000):
            while self.take_calendar_day():
                pass
            make, missing = self.shortfall(want)
            if missing:
                # Attendance items: a day of the calendar at a time.
                coming = {}
                for item, amount in self.calendar[self.award_count:]:
                    coming[item] = coming.get(item, 0) + amount
                if any(coming.get(i, 0) < n for i, n in missing.items()):
                    raise PlayError(f"{what}: needs {missing}; the calendar's days to come give {coming}")
                self.g.send(f"clock add {CALENDAR_LOCK}", "the next calendar day")
                self.g.send(f"frames {SETTLE_FRAMES}")
                self.read()
                continue
            if not make and self.money >= coins and self.in_stock(want):
                return
            if self.money < coins:
                # Sell what the plan does not need, most valuable first; else make some.
                for _, i in self.spare(want, make, dearest_first=True):
                    price = self.items[i]["price"]
                    self.sell(i, min(self.stock[i] - want.get(i, 0), math.ceil((coins - self.money) / price)))
                    if self.money >= coins:
                        break
                if self.money >= coins and not make and self.in_stock(want):
                    return
                if self.money < coins:
                    crop = self.cash_crop()
                    short = coins - self.money
                    units = max(1, math.ceil(short / self.items[crop]["price"]))
                    extra = dict(want)
                    extra[crop] = extra.get(crop, 0) + units
                    make, _ = self.shortfall(extra)
            if self.size - self.all < ROOM_KEPT:
                self.make_room(want, make)
            if not self.run_cycle(make, want):
                raise PlayError(f"{what}: nothing can be made (make {make}, coins {self.money}/{coins}, "
                                f"warehouse {self.all}/{self.size}: {self.holding()})")
        raise PlayError(f"{what}: no end in sight")

    def in_stock(self, want):
        return all(self.stock[i] >= n for i, n in want.items())

    def holding(self):
        return {i: n for i, n in enumerate(self.stock) if n}

    def spare(self, want, make, dearest_first=False):
        """(price, item) of the products in stock beyond `want` that no job to make needs."""
        return sorted(((self.items[i]["price"], i) for i in self.sites
                       if i != 35 and self.stock[i] > want.get(i, 0) and not self.needed_by_plan(i, make)),
                      reverse=dearest_first)

    def make_room(self, want, make):
        """Sells what neither the wanted stock nor the jobs to make need, cheapest first."""
        for _, i in self.spare(want, make):
            if self.size - self.all >= ROOM_KEPT:
                break
            self.sell(i, self.stock[i] - want.get(i, 0))

    def needed_by_plan(self, item, make):
        return any(item == i for p in make for i, _ in self.items[p]["needs"])

    def get_site(self, p, copy):
        """Gathers the site's build materials and coins, then builds it."""
        if self.built(p, copy):
            return
        x, y, z = self.offers[(p, copy)]
        b1, b2 = self.items[p]["build"]
        want = {}
        if x and b1:
            want[b1] = want.get(b1, 0) + x
        if y and b2:
            want[b2] = want.get(b2, 0) + y
        self.g.note(f"next: {self.items[p]['name']} site {copy}: {want} and {z} coins")
        self.gather(want, z, f"Factory{p}_{copy}")
        self.build(p, copy)

    def play(self):
        self.tutorial()
        info = self.g.ask("save")
        self.columns, self.rows = info["xrow"], info["yrow"]
        for p in self.order:
            # The warehouse grows along the way, while the goods are cheap.
            while self.size < (50 if p < 3 else 70 if p < 5 else 110 if p < 9 else WAREHOUSE_GOAL):
                self.gather({}, self.expand_price(), "a warehouse expansion")
                self.expand()
            if p == SPARE_COPIES_AFTER:
                for q, c in SPARE_COPIES:
                    self.get_site(q, c)
            if not self.bought and any(b in self.shop and self.stock[b] == 0 for b in self.items[p]["build"]):
                # The first attendance item a site needs comes from the shop; the calendar
                # gives the rest.
                self.buy_from_shop(next(b for b in self.items[p]["build"] if b in self.shop))
                self.bought = True
            self.get_site(p, 1)
        # The first Computer.
        self.g.note("the first Computer")
        self.gather({35: 1}, 0, "the first Computer")
        self.read()
        if self.stock[35] < 1 or self.end_count != 1:
            raise PlayError(f"no Computer: stock {self.stock[35]}, endCount {self.end_count}")
        end = self.g.ask("show endMessage")
        return end


def final_save(lines):
    """The last `save` line of a run's output."""
    for line in reversed(lines):
        if line.startswith("{") and '"endCount"' in line:
            return json.loads(line)
    return None


def replay(binary, script, save, settings=None):
    """Plays a written script in a fresh save; its last save line."""
    args = [binary, "--headless", "--save", save, "--script", script]
    if settings:
        args += ["--settings", settings]
    run = subprocess.run(args, stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=1800)
    errors = [line for line in run.stderr.splitlines() if line.startswith("error:")]
    if run.returncode != 0 or errors:
        raise PlayError(f"the replay exited with {run.returncode}: {errors[:3]}")
    return final_save(run.stdout.splitlines())


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--game", required=True, help="the factorytown binary")
    ap.add_argument("--work", required=True,
                    help="a folder for the saves and the written script (playthrough.txt); their earlier copies "
                         "there are removed first")
    ap.add_argument("--settings", help="a settings file for the game")
    ap.add_argument("--replay", action="store_true",
                    help="then play the written script in a fresh save and compare the ends")
    ap.add_argument("--verbose", action="store_true")
    a = ap.parse_args()
    os.makedirs(a.work, exist_ok=True)
    a.save = os.path.join(a.work, "save.db")
    a.out = os.path.join(a.work, "playthrough.txt")
    saves = [a.save, os.path.join(a.work, "replay.db")]
    for name in os.listdir(a.work):
        if any(name.startswith(os.path.basename(s)) for s in saves) or name.startswith("factorytown.log"):
            os.remove(os.path.join(a.work, name))
    try:
        tables = read_tables(a.game, a.settings)
        try:
            items, sites = read_catalogue(tables), read_sites(tables)
            calendar, shop = read_calendar(tables), read_shop(tables)
        except (KeyError, TypeError, ValueError) as e:
            raise PlayError(f"the game's tables are not as expected: {e!r}") from None
        with open(a.out, "w", encoding="utf-8") as out:
            out.write("# A whole game from a fresh save to the first Computer, written by tools/playthrough.py.\n")
            game = Game(a.game, a.save, out, a.settings, a.verbose)
            try:
                player = Player(game, items, sites, calendar, shop)
                end = player.play()
                played = game.ask("save")
                rc = game.quit()
            except BaseException:
                game.proc.kill()
                raise
        summary = {"endMessage": end["visible"], "endCount": played.get("endCount"), "score": played.get("score"),
                   "money": played.get("money"), "allProduction": played.get("allProduction"),
                   "products": sum(1 for p in player.order if player.built(p)),
                   "sites": sum(len(player.copies(p)) for p in player.order), "commands": game.sent}
        print(json.dumps(summary))
        if rc != 0:
            raise PlayError(f"the game exited with status {rc}")
        if not end["visible"] or played.get("endCount") != 1 or played.get("score") != 100 \
                or summary["products"] != len(player.order):
            raise PlayError("the game did not end with the closing message, endCount 1 and score 100")
        if a.replay:
            again = replay(a.game, a.out, saves[1], a.settings)
            keys = ("endCount", "score", "money", "allProduction", "item", "locks")
            if again is None or any(again.get(k) != played.get(k) for k in keys):
                diff = {k: (played.get(k), again.get(k) if again else None) for k in keys}
                raise PlayError(f"the written script played to another end: {diff}")
            print("playthrough: the written script replays to the same end")
    except PlayError as e:
        print(f"playthrough: {e}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
