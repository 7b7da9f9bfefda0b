
/* Quellorn Vexil GIS web-map functions over Leaflet (leaflet.js beside the page).
   A layer script calls SetGLayer once and then, per map object n, SetGFeatInfo followed by
   SetGPoint, or SetGPath and SetGPolyline / SetGPolygon, and optionally SetGInfoWinContent; an
   image layer calls the SetGImage statements. The page calls the layer functions with the layer's
   number and then works on layers by that number. Texts given to these functions are HTML already
   escaped by the writer, so they are shown as HTML content (tool tips, information windows). The
   map has no base tiles: it shows the layers only. Every layer script carries this file, so the
   definitions below are made once and later copies leave them alone. */
if (typeof window.VexilGIS === 'undefined') {
  window.VexilGIS = (function () {
    var layers = {};
    var map = null;

    function theMap() {
      if (map === null) {
        var box = document.getElementById('VexilGISMap');
        map = L.map(box, { zoomControl: true, attributionControl: false, minZoom: 1, maxZoom: 21 });
        map.setView([0, 0], 2);
        map.on('zoomend', function () {
          for (var k in layers) { refresh(layers[k]); }
        });
      }
      return map;
    }

    function layer(Lyr) {
      if (!layers[Lyr]) {
        layers[Lyr] = {
          kind: 0, features: L.featureGroup(), labels: L.layerGroup(), objects: {}, info: {}, paths: {},
          shown: true, labelsShown: true, zoom: [1, 21], labelZoom: [1, 21], image: {}
        };
      }
      return layers[Lyr];
    }

    function within(range) {
      var z = theMap().getZoom();
      return z >= range[0] && z <= range[1];
    }

    // Adds or removes the layer's objects and labels as its switches and the zoom ranges say.
    function refresh(l) {
      var m = theMap();
      var showFeatures = l.shown && within(l.zoom);
      if (showFeatures && !m.hasLayer(l.features)) { l.features.addTo(m); }
      if (!showFeatures && m.hasLayer(l.features)) { m.removeLayer(l.features); }
      var showLabels = showFeatures && l.labelsShown && within(l.labelZoom);
      if (showLabels && !m.hasLayer(l.labels)) { l.labels.addTo(m); }
      if (!showLabels && m.hasLayer(l.labels)) { m.removeLayer(l.labels); }
    }

    function style(info, filled) {
      return {
        color: info.penColor, opacity: info.penOpacity, weight: Math.max(info.penWidth, 1),
        fill: filled, fillColor: info.fillColor, fillOpacity: filled ? info.fillOpacity * 0.5 : 0
      };
    }

    function addObject(l, n, object, at) {
      var info = l.info[n] || {};
      object.addTo(l.features);
      l.objects[n] = object;
      if (info.value) { object.bindTooltip(info.value, { sticky: true }); }
      if (info.label !== null && info.label !== undefined && info.label !== '') {
        var icon = L.divIcon({ className: 'GLabelCls', html: info.label, iconSize: null });
        L.marker(at, { icon: icon, interactive: false, keyboard: false }).addTo(l.labels);
      }
      refresh(l);
    }

    return {
      layer: layer, map: theMap, refresh: refresh, style: style, addObject: addObject,
      all: function () { return layers; }
    };
  })();

  window.SetGLayer = function (Lyr, kind) {
    var l = VexilGIS.layer(Lyr);
    l.kind = kind;
    VexilGIS.refresh(l);
  };

  window.SetGFeatInfo = function (Lyr, n, value, label, penColor, penOpacity, penWidth, fillColor, fillOpacity,
                                  halfWidth) {
    VexilGIS.layer(Lyr).info[n] = {
      value: value, label: label, penColor: penColor, penOpacity: penOpacity, penWidth: penWidth,
      fillColor: fillColor, fillOpacity: fillOpacity, halfWidth: halfWidth
    };
  };

  window.SetGPoint = function (Lyr, n, lat, lng) {
    var l = VexilGIS.layer(Lyr);
    var info = l.info[n] || {};
    var s = VexilGIS.style(info, true);
    s.radius = 3 + (info.halfWidth || 0);
    VexilGIS.addObject(l, n, L.circleMarker([lat, lng], s), [lat, lng]);
  };

  window.SetGPath = function (Lyr, n, path) {
    VexilGIS.layer(Lyr).paths[n] = path;
  };

  window.SetGPolyline = function (Lyr, n, lat, lng) {
    var l = VexilGIS.layer(Lyr);
    VexilGIS.addObject(l, n, L.polyline(l.paths[n] || [], VexilGIS.style(l.info[n] || {}, false)), [lat, lng]);
  };

  window.SetGPolygon = function (Lyr, n, lat, lng) {
    var l = VexilGIS.layer(Lyr);
    VexilGIS.addObject(l, n, L.polygon(l.paths[n] || [], VexilGIS.style(l.info[n] || {}, true)), [lat, lng]);
  };

  window.SetGInfoWinContent = function (Lyr, n, html) {
    var object = VexilGIS.layer(Lyr).objects[n];
    if (object) { object.bindPopup(html); }
  };

  window.SetGImageFirstPoint = function (Lyr, lat, lng) {
    VexilGIS.layer(Lyr).image.first = [lat, lng];
  };

  window.SetGImageSecondPoint = function (Lyr, lat, lng) {
    VexilGIS.layer(Lyr).image.second = [lat, lng];
  };

  window.SetGImage = function (Lyr, name) {
    var l = VexilGIS.layer(Lyr);
    if (!l.image.first || !l.image.second) { return; }
    L.imageOverlay(encodeURIComponent(name), [l.image.first, l.image.second]).addTo(l.features);
    VexilGIS.refresh(l);
  };

  window.ShowGLayer = function (Lyr) { var l = VexilGIS.layer(Lyr); l.shown = true; VexilGIS.refresh(l); };
  window.HideGLayer = function (Lyr) { var l = VexilGIS.layer(Lyr); l.shown = false; VexilGIS.refresh(l); };
  window.ShowGLayerLabel = function (Lyr) {
    var l = VexilGIS.layer(Lyr); l.labelsShown = true; VexilGIS.refresh(l);
  };
  window.HideGLayerLabel = function (Lyr) {
    var l = VexilGIS.layer(Lyr); l.labelsShown = false; VexilGIS.refresh(l);
  };
  window.SetGLayerZoom = function (Lyr, from, to) {
    var l = VexilGIS.layer(Lyr); l.zoom = [from, to]; VexilGIS.refresh(l);
  };
  window.SetGLabelZoom = function (Lyr, from, to) {
    var l = VexilGIS.layer(Lyr); l.labelZoom = [from, to]; VexilGIS.refresh(l);
  };

  // Zooms to the layer's objects (an empty layer leaves the view as it is).
  window.SetGLayerExtend = function (Lyr) {
    var bounds = VexilGIS.layer(Lyr).features.getBounds();
    if (bounds.isValid()) { VexilGIS.map().fitBounds(bounds); }
  };

  // Zooms to the objects of every layer; the page calls it once the layers are set.
  window.SetGFullExtend = function () {
    var all = VexilGIS.all();
    var bounds = L.latLngBounds([]);
    for (var k in all) {
      var b = all[k].features.getBounds();
      if (b.isValid()) { bounds.extend(b); }
    }
    if (bounds.isValid()) { VexilGIS.map().fitBounds(bounds); }
  };
}
