"""The player calls Python. `velmora.timer(x)` wraps the bridge to `x`, so a call of it goes to C++ and back."""

import sys
import threading
import unittest
import warnings
import weakref

import velmora
from support import LAYOUT, MEDIUM, Case, fail, implement, load, make_host, run


def warnings_of(action):
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        action()
    return [str(warning.message) for warning in caught]


class Calls(Case):
    def test_carry_arguments_and_results(self):
        rect, other = (1, 2, 3, 4), (5, 6, 7, 8)
        for interface, method, arguments, answer, result in [
            (velmora.playable, "get_dur", (), (1, 12.5), (True, 12.5)),
            (velmora.timer_control, "elapsed_2", (2**32 - 1,), 2**31, 2**31),
            (velmora.state_test_methods, "smil_language", ("nl",), 1, 1.0),
            (velmora.state_component, "new_value", ("a", None, "b", "c"), "unread", None),
            (velmora.xml_parser, "parse", (b"a\0b", True), "yes", True),
            (velmora.node, "get_qname", (), ["ns", "name"], ("ns", "name")),
            (velmora.node, "get_attribute_1", ("a",), None, None),
            (velmora.node_factory, "new_node_1", (("ns", "n"), [(("", "a"), "v")], None), None, None),
            (velmora.embedder, "open", ("http://localhost:8/a", False, None), None, None),
            (velmora.gui_screen, "get_size", (), (640, 480), (640, 480)),
            (velmora.surface, "get_fit_rect_2", (rect, (8, 6), None), (rect, other), (rect, other)),
            (velmora.surface, "need_redraw_2", (), None, None),
            (velmora.animation_destination, "get_rect", (None,), rect, rect),
            (velmora.animation_destination, "get_region_dim", ("top", True), 0.5, ("relative", 0.5)),
            (velmora.video_datasource_factory, "new_video_datasource", ("a", 2**40, -1), None, None),
        ]:
            with self.subTest(method):
                calls = []
                target = implement(interface, **{method.rstrip("_12"): lambda *args: (calls.append(args), answer)[1]})
                self.assertEqual(getattr(interface(target), method)(*arguments), result)
                self.assertEqual(calls, [arguments])

    def test_report_failures_and_give_an_empty_result(self):
        nowhere = ((0, 0, 0, 0), (0, 0, 0, 0))
        for interface, method, arguments, function, result, report in [
            (velmora.timer, "elapsed", (), fail, 0, "timer::elapsed() callback:\nTraceback"),
            (velmora.timer, "elapsed", (), sys.exit, 0, "SystemExit"),
            (velmora.timer, "elapsed", (), lambda: -1, 0, "timer::elapsed() return:\nOverflowError"),
            (velmora.renderer, "user_event", ((0, 0), 0), fail, False, "gui_events::user_event() callback:"),
            (velmora.playable, "get_dur", (), lambda: 12.5, (False, 0), "playable::get_dur() return:"),
            (velmora.state_component, "string_expression", ("a",), lambda e: None, "", "str required"),
            (velmora.gui_screen, "get_size", (), lambda: (640, "tall"), (0, 0), "return:"),
            (velmora.surface, "get_fit_rect_1", ((1, 1), None), lambda *a: ((1, 2, 3, 4), 5), nowhere, "return:"),
            (velmora.surface, "get_renderer_private_data", (1,), lambda key: 4096, 0, "ValueError"),
            (velmora.gui_player, "get_document", (), lambda: "text", None, "document required"),
        ]:
            with self.subTest(report), self.reports("Python exception during ", report):
                target = implement(interface, **{method.removesuffix("_1"): function})
                self.assertEqual(getattr(interface(target), method)(*arguments), result)

    def test_miss_methods_that_are_only_inherited(self):
        target = implement(velmora.bgrenderer, redraw=fail, user_event=fail, set_surface=fail, highlight=fail)
        first, second = warnings_of(lambda: velmora.bgrenderer(target))
        self.assertEqual(first, "gui_events: missing attribute: transition_freeze_end")
        self.assertEqual(second, "bgrenderer: missing attribute: keep_as_background")
        self.assertEqual(warnings_of(lambda: velmora.bgrenderer(target)), [])
        with self.reports("bgrenderer::keep_as_background() callback:\nAttributeError"):
            velmora.bgrenderer(target).keep_as_background()
        about_node = warnings_of(lambda: velmora.node(implement(velmora.node)))
        self.assertEqual(about_node.count("node: missing attribute: down"), 3)

    def test_reach_the_native_object_of_a_subclass(self):
        class Host(velmora.gui_player):
            def get_node_factory(self):
                self.asked = True
                return super().get_node_factory()

        host = make_host(Host)
        self.assertEqual(warnings_of(lambda: self.assertIsNotNone(load("<body/>", host))), [])
        self.assertTrue(host.asked)

    def test_ask_python_for_factories_only_through_the_record(self):
        host = make_host(type("Host", (velmora.gui_player,), {}))
        self.assertIsNone(velmora.gui_player(host).get_window_factory())
        self.assertEqual(velmora.factories(host).get_window_factory(), host.get_window_factory())

    def test_name_the_class_that_declares_the_operation(self):
        host = implement(velmora.gui_player, init_window_factory=fail, init_node_factory=fail)
        velmora.gui_player(host)
        with self.reports("gui_player::init_window_factory()", "factories::init_node_factory()"):
            velmora.factories(host).init_window_factory()
            velmora.factories(host).init_node_factory()

    def test_accept_any_object_with_a_warning(self):
        duck = implement(object, elapsed=lambda: 7, get_realtime_speed=fail)
        self.assertEqual(
            warnings_of(lambda: self.assertEqual(velmora.timer(duck).elapsed(), 7)),
            ["velmora: Passing non-pycppbridge object to C++"],
        )
        warnings.simplefilter("error")
        self.assertRaises(Warning, velmora.timer, duck)

    def test_let_the_player_read_a_python_node(self):
        kinds = [implement(velmora.node, get_attribute={"type": kind}.get) for kind in ("fade", "unheard of")]
        self.assertEqual([velmora.from_node(node) is not None for node in kinds], [True, False])
        self.assertRaisesRegex(ValueError, "built-in nodes", load("<body/>").get_root().append_child_1, kinds[0])


class Ownership(Case):
    def test_keeps_a_bridge_for_each_interface(self):
        both = implement(velmora.timer_control, velmora.event)
        control, event = velmora.timer_control(both), velmora.event(both)
        self.assertNotEqual(control, event)
        again = [velmora.timer_control(both), velmora.timer(both), velmora.event(both)]
        self.assertEqual(again, [control, control, event])

    def test_gives_an_object_back_as_itself(self):
        host = velmora.gui_player()
        embedder = implement(velmora.embedder)
        host.set_embedder(embedder)
        self.assertIs(host.get_embedder(), embedder)

    def test_lets_an_event_be_posted_often(self):
        events = velmora.event_processor_factory(velmora.realtime_timer_factory())
        fired = []
        event = implement(velmora.event, fire=lambda: fired.append(threading.get_ident()))
        events.add_event(event, 10**9, MEDIUM)
        for _ in range(3):
            events.add_event(event, 0, MEDIUM)
        drained = threading.Event()
        events.add_event(implement(velmora.event, fire=drained.set), 0, 0)
        self.wait_for(drained)
        self.assertEqual(len(fired), 3)
        self.assertNotIn(threading.get_ident(), fired)

        self.assertRaises(TypeError, events.add_event, event, "soon", MEDIUM)
        self.assertEqual([events.cancel_event(event, MEDIUM) for _ in range(2)], [True, False])
        watch = weakref.ref(event)
        del event
        self.assertIsNone(watch())

    def test_lets_one_playable_serve_two_elements(self):
        quiet = dict.fromkeys(["stop", "wantclicks", "preroll", "get_renderer", "pause"], lambda *args: None)
        starts = []
        playable = implement(velmora.playable, start=starts.append, get_dur=lambda: (True, 0), **quiet)
        references = sys.getrefcount(playable)
        host = make_host()
        host.get_playable_factory().add_factory(implement(velmora.playable_factory, new_playable=lambda *a: playable))
        self.play('<body><par><ref dur="20ms"/><ref dur="10ms"/></par></body>', host)
        self.assertEqual(len(starts), 2)
        self.assertEqual(sys.getrefcount(playable), references)

    def test_lets_one_object_serve_two_hosts(self):
        player = implement(velmora.player, is_playing=bool, is_pausing=bool, stop=bool)
        registry = implement(velmora.global_state_component_factory)
        references = sys.getrefcount(player), sys.getrefcount(registry)
        hosts = velmora.gui_player(), velmora.gui_player()
        for host in hosts:
            host.set_player(player)
            host.set_state_component_factory(registry)
        for left, host in zip([1, 0], hosts):
            host.restart(False)
            host.set_state_component_factory(None)
            self.assertEqual((sys.getrefcount(player) - left, sys.getrefcount(registry) - left), references)

    def test_closes_the_gate_when_python_exits(self):
        program = """if True:
            import threading, time, velmora
            class Busy(velmora.event):
                def __init__(self): self.events = velmora.event_processor_factory(velmora.realtime_timer_factory())
                def fire(self): self.events.add_event(self, 0, 1)
            class Stuck(Busy):
                def fire(self):
                    inside.set()
                    while True: time.sleep(0)
            def poll(clock):
                while True: clock.elapsed()
            inside = threading.Event()
            for _ in range(4): Busy().fire()
            threading.Thread(target=poll, args=[velmora.realtime_timer_factory()], daemon=True).start()
            Busy.fire(%s())
        """
        for script in [program % "Busy"] * 5 + [program % "Stuck" + "    inside.wait()"]:
            result = run(sys.executable, "-Wignore", "-c", script)
            self.assertEqual((result.returncode, result.stderr), (0, ""))


class Playback(Case):
    def test_draws_a_python_renderer_in_a_python_window(self):
        drawn = []

        class Window(velmora.gui_window):
            def __init__(self, name, bounds, handler):
                self.handler = handler

            def need_redraw(self, area):
                self.handler.redraw(area, self)

        class Picture(velmora.playable, velmora.renderer):
            def __init__(self, context, cookie, node, events):
                self.report_end = lambda: context.stopped(cookie, 0)
                self.get_renderer = lambda: self
                self.set_alignment = self.wantclicks = self.preroll = self.pause = lambda *args: None
                self.get_dur = lambda: (False, 0)

            def set_surface(self, surface):
                self.surface = surface

            def start(self, t):
                self.surface.show(self)
                self.surface.show(self)  # as when the element repeats

            def stop(self):
                self.surface.renderer_done(self)

            def redraw(self, dirty, window):
                drawn.append((dirty, type(window)))
                self.report_end()

        host = make_host()
        host.get_playable_factory().add_factory(implement(velmora.playable_factory, new_playable=Picture))
        host.set_window_factory(
            implement(
                velmora.window_factory,
                new_window=Window,
                get_default_size=lambda: (1, 1),
                new_background_renderer=lambda region: None,
            )
        )
        self.play(LAYOUT + '<body><video region="r"/></body>', host)
        self.assertEqual(set(drawn), {((0, 0, 30, 40), Window)})

    def test_lets_an_event_command_its_player_but_not_delete_it(self):
        def fire():
            events.add_event(implement(velmora.event, fire=host.pause), 0, MEDIUM)
            events.serve_events()
            try:
                host.restart(False)
            except velmora.Error:
                events.add_event(implement(velmora.event, fire=finished.set), 0, MEDIUM)

        finished = threading.Event()
        host = make_host(velmora.gui_player)
        host.set_document(load('<body><ref dur="indefinite"/></body>'))
        host.restart(False)
        host.play()
        events = host.get_player().get_evp()
        events.add_event(implement(velmora.event, fire=fire), 0, MEDIUM)
        self.wait_for(finished)
        self.assertTrue(host.is_pause_active())

    def test_asks_the_process_wide_registry_for_every_host_that_holds_it(self):
        asked = []
        ask = lambda context, cookie, node, events: asked.append(node.get_attribute_1("id"))
        velmora.get_process_wide_playable_factory().add_factory(implement(velmora.playable_factory, new_playable=ask))
        for name in ["first", "second"]:
            host = make_host()
            host.set_playable_factory(velmora.get_process_wide_playable_factory())
            self.assertEqual(self.play(f'<body><ref xml:id="{name}" dur="10ms"/></body>', host), [name])
            host.set_playable_factory(None)
        self.assertEqual(asked, ["first", "second"])

    def test_goes_on_when_every_method_raises(self):
        def broken(interface, **working):
            names = [name for name in dir(interface) if not name.startswith("_")]
            return implement(interface, **dict.fromkeys(names, fail) | working)

        host = make_host()
        playable = broken(velmora.playable, get_renderer=lambda: broken(velmora.renderer))
        host.get_playable_factory().add_factory(broken(velmora.playable_factory, new_playable=lambda *args: playable))
        host.set_window_factory(broken(velmora.window_factory))
        content = LAYOUT + '<body><img region="r" dur="10ms"/><img xml:id="last" dur="10ms"/></body>'
        with self.reports("window_factory::new_window()", "playable::start()", "renderer::set_surface()"):
            self.assertEqual(self.play(content, host), ["last"])
        with self.reports("factories::get_window_factory()"):
            self.play(content, broken(velmora.factories, get_node_factory=velmora.get_builtin_node_factory))


class Sources(Case):
    def read(self, **methods):
        post = lambda events, callback: events.add_event(callback, 0, MEDIUM)
        usual = dict(start=post, stop=lambda: None, end_of_file=lambda: False, size=lambda: 3, readdone=lambda n: None)
        source = implement(velmora.datasource, **usual | methods)
        sources = velmora.datasource_factory()
        sources.add_raw_factory(implement(velmora.raw_datasource_factory, new_raw_datasource=lambda url: source))
        return velmora.read_data_from_url("a", sources)

    def test_cannot_deliver_bytes(self):
        self.assertEqual(self.read(), (False, None))

    def test_hold_nothing_once_they_have_ended(self):
        source = velmora.datasource(implement(velmora.datasource, start=fail, size=lambda: 3))
        with self.reports("datasource::start() callback:"):
            velmora.read_data_from_datasource(source)
        self.assertEqual((source.end_of_file(), source.size()), (True, 0))

    def test_end_when_they_fail(self):
        def post_and_fail(events, callback):
            events.add_event(callback, 0, MEDIUM)
            fail()

        for name, function in [("start", fail), ("start", post_and_fail), ("size", fail)]:
            with self.subTest(name), self.reports(f"datasource::{name}() callback:"):
                self.assertIsNone(self.read(**{name: function})[1])

    def test_share_one_bridge_among_the_owners_of_a_source(self):
        post = lambda events, callback: events.add_event(callback, 0, MEDIUM)
        ended = dict(stop=lambda: None, end_of_file=lambda: True, size=lambda: 0, readdone=lambda n: None)
        source = implement(velmora.datasource, start=post, **ended)
        sources = velmora.datasource_factory()
        sources.add_raw_factory(implement(velmora.raw_datasource_factory, new_raw_datasource=lambda url: source))
        references = sys.getrefcount(source)
        for _ in range(3):
            velmora.read_data_from_url("a", sources)
        self.assertEqual(sys.getrefcount(source), references)
        self.assertEqual([sources.new_raw_datasource("a") for _ in range(2)], [source, source])
        self.assertEqual(sys.getrefcount(source), references + 1)  # the bridge, which Python never releases

    def test_pass_native_sources_on(self):
        files = velmora.create_posix_datasource_factory()
        path = self.write("real", "content")
        sources = velmora.datasource_factory()
        redirect = lambda url: files.new_raw_datasource(path)
        sources.add_raw_factory(implement(velmora.raw_datasource_factory, new_raw_datasource=redirect))
        read = [velmora.read_data_from_url("app://anything", sources) for _ in range(3)]  # each source a new one
        self.assertEqual(read, [(True, b"content")] * 3)

    def test_get_a_copy_of_the_formats(self):
        def widen(url, formats, begin, end):
            formats.add_channels(2)
            return implement(velmora.audio_datasource)

        formats = velmora.audio_format_choices(8000, 1, 16)
        factory = implement(velmora.audio_datasource_factory, new_audio_datasource=widen)
        with self.reports("new_audio_datasource() return:", "audio_datasource required"):
            self.assertIsNone(velmora.audio_datasource_factory(factory).new_audio_datasource("a", formats, 0, -1))
        self.assertFalse(formats.contains(("", "", 8000, 2, 16)))


if __name__ == "__main__":
    unittest.main()
